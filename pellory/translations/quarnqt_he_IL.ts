<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="he_IL" sourcelanguage="en_US">
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>הפעלת תוכנית העזר נכשלה: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>שגיאה</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>לא נמצא רכיב של היישום!</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>החיבור לשירות המקומי אבד.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>לא ניתן להפעיל מחדש את היישום.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>פעולה זו תנעל את היישום, כך שתידרש הסיסמה שלך כדי לפתוח אותו.</translation>
    </message>
</context>
<context>
    <name>utilFormat</name>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>TB</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>יום ראשון</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>יום שני</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>יום שלישי</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>יום רביעי</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>יום חמישי</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>יום שישי</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>שבת</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 ב-%2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>אתמול</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 ב-%2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 ב-%2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>היום ב-%1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>אתמול ב-%1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>תגובה שגויה מהשרת.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>שם המשתמש אינו תואם.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>שמירת השינויים בשרת נכשלה!</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>הצלחה</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>פועל</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>פועל (חודש)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>תם הזמן</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>אזהרה</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>שגיאה</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>חריגה מהמכסה</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>הוחמץ</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>בוטל</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>דולג</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>ננטש</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>לא ידוע (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>גיבוי</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>שחזור</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>ניקוי</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>ביטול נעילה</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>מחיקה</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>מדידה</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>עדכון</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>ייבוא</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>בניית אינדקס מחדש</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>אימות</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>לשמור את כל הגיבויים לתמיד</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Storage Vault חדש (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>כל שעה</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>יומי</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>שבועי</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>חודשי</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>פעם אחת בלבד</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>תקופתי</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 דקות אחרי השעה</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>בכל %1 בשעה %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>בכל חודש, ב-%1 בשעה %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>כל %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>בהיסט של %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>תזמון חדש (%1)</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>מסגרת</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>הרצה</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>פקודה</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>לפני</translation>
    </message>
    <message>
        <source>After</source>
        <translation>אחרי</translation>
    </message>
</context>
<context>
    <name>PrePostCommandEditorDialog</name>
    <message>
        <source>Command</source>
        <translation>פקודה</translation>
    </message>
    <message>
        <source>Run at:</source>
        <translation>הרצה:</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>לפני המשימה</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>אחרי המשימה</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>פקודה:</translation>
    </message>
</context>
<context>
    <name>BackupJobAdvancedOptionsWidget</name>
    <message>
        <source>Form</source>
        <translation>טופס</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>דלג אם כבר פועל</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>דלג על גיבוי מתוזמן זה אם גיבוי אחר כבר פועל עבור אותו Protected Item ואותו Storage Vault.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>בטל אם עדיין פועל אחרי:</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>שעות</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>דקות</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>הגבל את מהירות ה-Storage Vault:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>הגבל את הגיבוי לתהליכון דיסק אחד</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>העדף קבצים זמניים במקום זיכרון (איטי יותר)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>אפשר לגיבוי של אפס קבצים להצליח</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>תזמון</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>כל שעה</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>יומי</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>שבועי</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>חודשי</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>פעם אחת בלבד</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>תקופתי</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>דקות אחרי השעה:</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>שעה:</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>יום בשבוע:</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>א׳</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>ב׳</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>ג׳</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>ד׳</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>ה׳</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>ו׳</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>ש׳</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>יום בחודש:</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>תאריך (פעם אחת):</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>תדירות:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>היסט:</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> דקות</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>הבא</translation>
    </message>
    <message>
        <source>none</source>
        <translation>אין</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>כללי</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>זמן</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>פקודה</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>שם:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Protected Item:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Storage Vault:</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>סוג</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>תיאור</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>הרץ גם:</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>בעת הפעלת המחשב</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>בעת הפעלת המחשב, אם המשימה האחרונה הוחמצה</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>לא ידוע</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>תזמון</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>טווח שמירה</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>טווח</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>[...] הגיבויים האחרונים</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>כל הגיבויים ב-[...] האחרונים</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>כל הגיבויים החדשים מתאריך מסוים</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>גיבוי אחד בכל יום, ב-[...] הימים האחרונים</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>גיבוי אחד בכל שבוע, ב-[...] השבועות האחרונים</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>גיבוי אחד בכל חודש, ב-[...] החודשים האחרונים</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>גיבויים:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>תאריך:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>ימים:</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>שבועות:</translation>
    </message>
    <message>
        <source>every</source>
        <translation>בכל</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>חודשים:</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>ביום</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>ראשון</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>שני</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>שלישי</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>רביעי</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>חמישי</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>שישי</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>שבת</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>מדיניות שמירה</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>שמירה</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>שמור את כל הגיבויים לתמיד</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>שמור רק...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>טווח</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Sign in</source>
        <translation>התחברות</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>מחובר כ-%1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>לא מחובר</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>הצג ממשק...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>יציאה</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>מתחיל...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] פריט %2 (%3) מתוך %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 שגיאות</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>פריט %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>מבטל...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>עובד...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>נכשל (קוד יציאה %1)</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>פריט מוגן</translation>
    </message>
    <message>
        <source>General</source>
        <translation>כללי</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>פריטים</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>פקודות</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>תזמון</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>שמירה</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>שם:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>סוג:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>שם</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>כספת אחסון</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>מדיניות</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>חזרה לברירת המחדל</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>עריכה...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>מדיניות שמירה מותאמת גוברת על מדיניות ברירת המחדל של כספת האחסון.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>לא ניתן לטעון את הפריט המוגן הזה.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>סוג פריט מוגן לא מוכר '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>לא ידוע</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(ברירת מחדל)</translation>
    </message>
</context>
<context>
    <name>FileEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>סוג</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>נתיב</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>אפשרויות:</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>צילום מצב של מערכת הקבצים</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>סריקה חוזרת תמיד של קבצים שלא השתנו</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>אני מאשר שמפתחות EFS יוצאו</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>בחירת פריטים...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>הוספת קובץ בודד...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>החרגה...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>הוספת תיקייה בודדת...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>התחברות לשיתוף רשת</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>הכללה</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>החרגה</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>החרגה (ביטוי רגולרי)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>פרטי התחברות לרשת</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>התחברות אל %1 כמשתמש '%2'</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>בחירה...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>בחרו קבצים ותיקיות לגיבוי:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>אפשרויות</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>עיון בנתיב UNC</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>הצגת קבצים מוסתרים</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>מחשב גודל...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>בערך %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>פחות מ-%1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>יותר מ-%1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>הזינו נתיב:</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>רשת</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>שיתוף רשת:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>שם משתמש:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>סיסמה:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>איפוס</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>החרגה</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>החרגה...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>ביטוי רגולרי</translation>
    </message>
</context>
<context>
    <name>StdoutEngineFrame</name>
    <message>
        <source>Command:</source>
        <translation>פקודה:</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>תיקיית עבודה:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>שמירה בשם:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(ברירת מחדל)</translation>
    </message>
</context>
<context>
    <name>SystemStateEngineFrame</name>
    <message>
        <source>Spool volume:</source>
        <translation>כרך הכנה:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>ברירת מחדל (C:\)</translation>
    </message>
</context>
<context>
    <name>WindowsSystemEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>סוג</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>ערך</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>כרך הכנה:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>ברירת מחדל (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>הוספת כרך...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>הוספת כל הכרכים הקריטיים</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>כרך %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>הזינו כרך:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Not yet run</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>No schedule</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Next %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Uninitialized</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Storing %1 / %2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Storing %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Logged in</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Protecting %1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Couldn't save changes.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your changes are kept on this computer. Retry now, or they are sent with the next save.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Saving changes...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Refreshing details...</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Tasks</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Edit settings</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Backup now</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>History</source>
        <translation type="unfinished" />
    </message>
</context>
</TS>
