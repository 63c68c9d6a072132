<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="he_IL" sourcelanguage="en_US">
<context>
    <name>IconButton</name>
    <message>
        <source>Add</source>
        <translation>הוספה</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>הסרה</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>עריכה</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>רענון</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>חזרה</translation>
    </message>
</context>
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
    <message>
        <source>The local service did not answer in time.</source>
        <translation>השירות המקומי לא ענה בזמן.</translation>
    </message>
    <message>
        <source>No answer came within %1 seconds.</source>
        <translation>לא התקבלה תשובה בתוך %1 שניות.</translation>
    </message>
</context>
<context>
    <name>utilFormat</name>
    <message>
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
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
    <message>
        <source>Storage Vault "%1"</source>
        <translation>כספת אחסון "%1"</translation>
    </message>
    <message>
        <source>Protected Item "%1"</source>
        <translation>פריט מוגן "%1"</translation>
    </message>
    <message>
        <source>Account settings</source>
        <translation>הגדרות חשבון</translation>
    </message>
    <message>
        <source>The server's current profile could not be fetched, so your changes were not sent.</source>
        <translation>לא ניתן היה לאחזר את הפרופיל הנוכחי מהשרת, ולכן השינויים שלך לא נשלחו.</translation>
    </message>
    <message>
        <source>The profile was changed elsewhere twice while your changes were being sent.</source>
        <translation>הפרופיל שונה במקום אחר פעמיים בזמן שליחת השינויים שלך.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your rename was not saved.</source>
        <translation>במחשב אחר מחקו את %1; שינוי השם שלך לא נשמר.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your changes to it were not saved.</source>
        <translation>במחשב אחר מחקו את %1; השינויים שלך לא נשמרו.</translation>
    </message>
    <message>
        <source>%1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>במחשב אחר שינו את %1; השינוי הזה נשמר, והשינוי שלך לא נשמר.</translation>
    </message>
    <message>
        <source>Your account settings were changed on another computer; that change was kept and yours was not saved.</source>
        <translation>הגדרות החשבון שלך שונו במחשב אחר; השינוי הזה נשמר, והשינוי שלך לא נשמר.</translation>
    </message>
    <message>
        <source>Storage Vault "%1" was deleted on another computer; your schedule for it was not saved.</source>
        <translation>במחשב אחר מחקו את כספת האחסון "%1"; התזמון שלך אליה לא נשמר.</translation>
    </message>
    <message>
        <source>Your account settings</source>
        <translation>הגדרות החשבון שלך</translation>
    </message>
    <message>
        <source>The schedule of "%1" was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>במחשב אחר שינו את התזמון של "%1"; השינוי הזה נשמר, והשינוי שלך לא נשמר.</translation>
    </message>
    <message>
        <source>A retention range of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>במחשב אחר שינו טווח שמירה של %1; השינוי הזה נשמר, והשינוי שלך לא נשמר.</translation>
    </message>
    <message>
        <source>An e-mail address in your account settings was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>במחשב אחר שינו כתובת דוא"ל בהגדרות החשבון שלך; השינוי הזה נשמר, והשינוי שלך לא נשמר.</translation>
    </message>
    <message>
        <source>A command run before or after backups of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>במחשב אחר שינו פקודה שרצה לפני או אחרי הגיבויים של %1; השינוי הזה נשמר, והשינוי שלך לא נשמר.</translation>
    </message>
    <message>
        <source>A time of the schedule "%1" that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>מועד בתזמון "%1" שהסרת שונה במחשב אחר; הוא נשמר כפי ששונה שם.</translation>
    </message>
    <message>
        <source>An entry of %1 that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>רשומה של %1 שהסרת שונתה במחשב אחר; היא נשמרה כפי ששונתה שם.</translation>
    </message>
    <message>
        <source>An entry you removed from your account settings was changed on another computer; it was kept as changed there.</source>
        <translation>רשומה שהסרת מהגדרות החשבון שלך שונתה במחשב אחר; היא נשמרה כפי ששונתה שם.</translation>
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
        <translation>כספת אחסון חדשה (%1)</translation>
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
    <message>
        <source>New Protected Item (%1)</source>
        <translation>פריט מוגן חדש (%1)</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected; restore its folder instead.</source>
        <translation>שם הקובץ %1 מכיל מעבר שורה ולא ניתן לבחור אותו; שחזר במקום זאת את התיקייה שלו.</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected for removal.</source>
        <translation>שם הקובץ %1 מכיל מעבר שורה ולא ניתן לבחור אותו להסרה.</translation>
    </message>
    <message>
        <source>The password holds a line break and cannot be passed on.</source>
        <translation>הסיסמה מכילה מעבר שורה ולא ניתן להעביר אותה.</translation>
    </message>
    <message>
        <source>%1 backup job(s)</source>
        <translation>%1 גיבויים</translation>
    </message>
    <message>
        <source>Backup jobs since %1</source>
        <translation>גיבויים מאז %1</translation>
    </message>
    <message>
        <source>%1 day(s)</source>
        <translation>%1 ימים</translation>
    </message>
    <message>
        <source>%1 week(s)</source>
        <translation>%1 שבועות</translation>
    </message>
    <message>
        <source>%1 month(s)</source>
        <translation>%1 חודשים</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(אין)</translation>
    </message>
    <message>
        <source>One backup daily, for the last %1 day(s)</source>
        <translation>גיבוי אחד ביום, עבור %1 הימים האחרונים</translation>
    </message>
    <message>
        <source>One backup monthly on the %2, for the last %1 month(s)</source>
        <translation>גיבוי אחד בחודש ב-%2, עבור %1 החודשים האחרונים</translation>
    </message>
    <message>
        <source>One backup weekly every %2, for the last %1 week(s)</source>
        <translation>גיבוי אחד בשבוע בכל %2, עבור %1 השבועות האחרונים</translation>
    </message>
    <message>
        <source>Keep nothing (WARNING)</source>
        <translation>לא לשמור דבר (אזהרה)</translation>
    </message>
    <message>
        <source>Keep %1</source>
        <translation>לשמור: %1</translation>
    </message>
    <message>
        <source>Keep (%1 rules)</source>
        <translation>לשמור (%1 כללים)</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>קבצים ותיקיות</translation>
    </message>
    <message>
        <source>Microsoft Exchange Server</source>
        <translation>Microsoft Exchange Server</translation>
    </message>
    <message>
        <source>Microsoft SQL Server</source>
        <translation>Microsoft SQL Server</translation>
    </message>
    <message>
        <source>MySQL</source>
        <translation>MySQL</translation>
    </message>
    <message>
        <source>MongoDB</source>
        <translation>MongoDB</translation>
    </message>
    <message>
        <source>Program Output</source>
        <translation>פלט תוכנית</translation>
    </message>
    <message>
        <source>Windows Server System State</source>
        <translation>מצב מערכת של Windows Server</translation>
    </message>
    <message>
        <source>Windows System Backup</source>
        <translation>גיבוי מערכת Windows</translation>
    </message>
    <message>
        <source>Application-Aware Writer</source>
        <translation>כותב מודע-יישומים</translation>
    </message>
    <message>
        <source>Microsoft Hyper-V</source>
        <translation>Microsoft Hyper-V</translation>
    </message>
    <message>
        <source>Disk Image</source>
        <translation>תמונת דיסק</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>טרם נשמר</translation>
    </message>
    <message>
        <source>Your changes are not on the server yet: they are sent when it answers again.</source>
        <translation>השינויים שלך עדיין אינם בשרת: הם יישלחו כשהשרת יענה שוב.</translation>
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
        <translation>דלג על גיבוי מתוזמן זה אם גיבוי אחר כבר פועל עבור אותו פריט מוגן ואותה כספת אחסון.</translation>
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
        <translation>הגבל את מהירות כספת האחסון:</translation>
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
        <translation>פריט מוגן:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>כספת אחסון:</translation>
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
    <message>
        <source>Choose at least one day, week or month.</source>
        <translation>בחר לפחות יום, שבוע או חודש אחד.</translation>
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
        <source>The server did not accept this user name and password.</source>
        <translation>השרת לא קיבל את שם המשתמש והסיסמה האלה.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>התחברות</translation>
    </message>
    <message>
        <source>Only an administrator of this computer can sign it in to another account.</source>
        <translation>רק מנהל של מחשב זה יכול לחבר אותו לחשבון אחר.</translation>
    </message>
    <message>
        <source>Too many wrong passwords were tried from your account on this computer. Please try again in a few minutes.</source>
        <translation>נוסו יותר מדי סיסמאות שגויות מהחשבון שלך במחשב זה. נסה שוב בעוד כמה דקות.</translation>
    </message>
    <message>
        <source>Since the update, each account of this computer chooses automatic unlocking for itself. To unlock automatically again, sign in and turn it on in your account settings.</source>
        <translation>מאז העדכון, כל חשבון במחשב זה בוחר בעצמו בביטול נעילה אוטומטי. כדי לבטל שוב את הנעילה באופן אוטומטי, היכנס והפעל אותו בהגדרות החשבון שלך.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>שם משתמש</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>סיסמה</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>שרת</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>הרשמה</translation>
    </message>
    <message>
        <source>&amp;Sign in</source>
        <translation>&amp;כניסה</translation>
    </message>
    <message>
        <source>&amp;Signing in...</source>
        <translation>&amp;מתבצעת כניסה...</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>הצג אפשרויות מתקדמות</translation>
    </message>
    <message>
        <source>Couldn't log in.</source>
        <translation>הכניסה נכשלה.</translation>
    </message>
    <message>
        <source>This computer was signed out. Sign in again to go on backing it up.</source>
        <translation>המחשב הזה נותק מהחשבון. התחבר שוב כדי להמשיך לגבות אותו.</translation>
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
    <message>
        <source>Your changes wait to be sent to the server.</source>
        <translation>השינויים שלך ממתינים לשליחה לשרת.</translation>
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
    <message>
        <source>Cancelled</source>
        <translation>בוטל</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>שגיאה אחת</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>%1 שגיאות</translation>
    </message>
    <message>
        <source>Sent %1, Received %2</source>
        <translation>נשלחו %1, התקבלו %2</translation>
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
    <message>
        <source>Form</source>
        <translation>טופס</translation>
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
    <message>
        <source>Enter a path or a pattern to exclude.</source>
        <translation>הזן נתיב או תבנית להחרגה.</translation>
    </message>
    <message>
        <source>e.g.
- single-file.doc
- path/to/a/single-file.doc
- .cache
- /var/tmp
- *.avi
- download.r[0-9][0-9]</source>
        <translation>לדוגמה:
- ⁦single-file.doc⁩
- ⁦path/to/a/single-file.doc⁩
- ⁦.cache⁩
- ⁦/var/tmp⁩
- ⁦*.avi⁩
- ⁦download.r[0-9][0-9]⁩</translation>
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
    <message>
        <source>output.dat</source>
        <translation>output.dat</translation>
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
        <translation>טרם הופעל</translation>
    </message>
    <message>
        <source>No schedule</source>
        <translation>אין תזמון</translation>
    </message>
    <message>
        <source>Next %1</source>
        <translation>הבא %1</translation>
    </message>
    <message>
        <source>Uninitialized</source>
        <translation>לא אותחל</translation>
    </message>
    <message>
        <source>Storing %1 / %2</source>
        <translation>מאחסן %1 / %2</translation>
    </message>
    <message>
        <source>Storing %1</source>
        <translation>מאחסן %1</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>מחובר</translation>
    </message>
    <message>
        <source>Protecting %1</source>
        <translation>מגן על %1</translation>
    </message>
    <message>
        <source>Couldn't save changes.</source>
        <translation>לא ניתן היה לשמור את השינויים.</translation>
    </message>
    <message>
        <source>Your changes are kept on this computer. Retry now, or they are sent with the next save.</source>
        <translation>השינויים שלך נשמרים במחשב זה. נסה שוב עכשיו, או שהם יישלחו בשמירה הבאה.</translation>
    </message>
    <message>
        <source>Saving changes...</source>
        <translation>שומר שינויים...</translation>
    </message>
    <message>
        <source>Refreshing details...</source>
        <translation>מרענן פרטים...</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>פעולה</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>מחיקה</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the Protected Item "%1"?</source>
        <translation>האם אכן להסיר את הפריט המוגן "%1"?</translation>
    </message>
    <message>
        <source>Backup Options</source>
        <translation>אפשרויות גיבוי</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the storage vault "%1"?</source>
        <translation>האם אכן להסיר את כספת האחסון "%1"?</translation>
    </message>
    <message>
        <source>Removing a storage vault will make it impossible to restore data!</source>
        <translation>לאחר הסרת כספת אחסון לא ניתן יהיה לשחזר ממנה נתונים!</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>אין כספות אחסון זמינות לשחזור.</translation>
    </message>
    <message>
        <source>The help site has opened in your web browser.</source>
        <translation>אתר העזרה נפתח בדפדפן האינטרנט שלך.</translation>
    </message>
    <message>
        <source>Some of your changes were not saved.</source>
        <translation>חלק מהשינויים שלך לא נשמרו.</translation>
    </message>
    <message>
        <source>These settings were changed elsewhere while you edited them. The other change was kept:</source>
        <translation>הגדרות אלה שונו במקום אחר בזמן שערכת אותן. השינוי האחר נשמר:</translation>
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
        <source>History</source>
        <translation>היסטוריה</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>חשבון</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>עזרה</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>סקירה</translation>
    </message>
    <message>
        <source>Protected Items</source>
        <translation>פריטים מוגנים</translation>
    </message>
    <message>
        <source>Add Protected Item</source>
        <translation>הוספת פריט מוגן</translation>
    </message>
    <message>
        <source>Storage Vaults</source>
        <translation>כספות אחסון</translation>
    </message>
    <message>
        <source>Add Storage Vault</source>
        <translation>הוספת כספת אחסון</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>התקנים</translation>
    </message>
    <message>
        <source>Account...</source>
        <translation>חשבון...</translation>
    </message>
    <message>
        <source>Change account settings</source>
        <translation>שינוי הגדרות החשבון</translation>
    </message>
    <message>
        <source>Scan for other installed products</source>
        <translation>חיפוש מוצרים מותקנים אחרים</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>תוכנה</translation>
    </message>
    <message>
        <source>Version %1 "%2"</source>
        <translation>גרסה %1 "%2"</translation>
    </message>
    <message>
        <source>Refreshing...</source>
        <translation>מרענן...</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>ייבוא...</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>מתקדם</translation>
    </message>
    <message>
        <source>Apply retention rules now</source>
        <translation>החל כללי שמירה כעת</translation>
    </message>
    <message>
        <source>Backup...</source>
        <translation>גיבוי...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>מחק...</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>ערוך...</translation>
    </message>
    <message>
        <source>Export configuration</source>
        <translation>ייצא תצורה</translation>
    </message>
    <message>
        <source>Rebuild indexes</source>
        <translation>בנה מחדש את האינדקסים</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>שחזר...</translation>
    </message>
</context>
<context>
    <name>ISourceEngine</name>
    <message>
        <source>All databases are already selected for backup.
        To select a single database, first remove the "All database items" entry.</source>
        <translation>כל מסדי הנתונים כבר נבחרו לגיבוי.
        כדי לבחור מסד נתונים יחיד, הסר תחילה את הרשומה "כל פריטי מסד הנתונים".</translation>
    </message>
    <message>
        <source>Enter a single database table name:</source>
        <translation>הזן שם של טבלת מסד נתונים יחידה:</translation>
    </message>
    <message>
        <source>All databases are already selected for backup.
To select a single database, first remove the "All database items" entry.</source>
        <translation>כל מסדי הנתונים כבר נבחרו לגיבוי.
כדי לבחור מסד נתונים יחיד, הסר תחילה את הרשומה "כל פריטי מסד הנתונים".</translation>
    </message>
</context>
<context>
    <name>MySQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>טופס</translation>
    </message>
    <message>
        <source>Choose databases...</source>
        <translation>בחר מסדי נתונים...</translation>
    </message>
    <message>
        <source>Choose databases</source>
        <translation>בחר מסדי נתונים</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>סוג</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>שם</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>הוסף את כל פריטי מסד הנתונים</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>הוסף פריט יחיד לפי שם...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>כלול</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>אל תכלול</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>כל פריטי מסד הנתונים</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>מסד נתונים '%1'</translation>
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
        <source>Authentication</source>
        <translation>הזדהות</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>מארח:</translation>
    </message>
    <message>
        <source>localhost</source>
        <translation>localhost</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>חיבור</translation>
    </message>
    <message>
        <source>Isolation:</source>
        <translation>בידוד:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>ברירת מחדל</translation>
    </message>
    <message>
        <source>Transaction (InnoDB)</source>
        <translation>טרנזקציה (InnoDB)</translation>
    </message>
    <message>
        <source>Lock tables (InnoDB, MyISAM)</source>
        <translation>נעילת טבלאות (InnoDB, MyISAM)</translation>
    </message>
    <message>
        <source>No isolation</source>
        <translation>ללא בידוד</translation>
    </message>
    <message>
        <source>Custom mysqldump path:</source>
        <translation>נתיב mysqldump מותאם:</translation>
    </message>
    <message>
        <source>Extra parameters:</source>
        <translation>פרמטרים נוספים:</translation>
    </message>
    <message>
        <source>Spool to disk</source>
        <translation>אחסון זמני בדיסק</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>מתקדם</translation>
    </message>
    <message>
        <source>A warning occurred while loading this MySQL backup.</source>
        <translation>התקבלה אזהרה בעת טעינת גיבוי MySQL זה.</translation>
    </message>
    <message>
        <source>Unknown MySQL isolation mode: %1</source>
        <translation>מצב בידוד MySQL לא ידוע: %1</translation>
    </message>
    <message>
        <source>Select a custom mysqldump binary...</source>
        <translation>בחר קובץ mysqldump מותאם...</translation>
    </message>
</context>
<context>
    <name>MSSQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>טופס</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>בחר טבלאות...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>סוג</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>שם</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>הוסף את כל פריטי מסד הנתונים</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>הוסף פריט יחיד לפי שם...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>כלול</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>אל תכלול</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>כל פריטי מסד הנתונים</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>מסד נתונים '%1'</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>שרת:</translation>
    </message>
    <message>
        <source>Instance name</source>
        <translation>שם מופע</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>הזדהות:</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Windows</translation>
    </message>
    <message>
        <source>SQL Server</source>
        <translation>SQL Server</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>שם משתמש</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>סיסמה</translation>
    </message>
    <message>
        <source>Backup type:</source>
        <translation>סוג גיבוי:</translation>
    </message>
    <message>
        <source>Full (copy only)</source>
        <translation>מלא (העתקה בלבד)</translation>
    </message>
    <message>
        <source>Full (base image)</source>
        <translation>מלא (תמונת בסיס)</translation>
    </message>
    <message>
        <source>Differential increment</source>
        <translation>תוספת דיפרנציאלית</translation>
    </message>
    <message>
        <source>Log (truncating)</source>
        <translation>יומן (עם קיטום)</translation>
    </message>
    <message>
        <source>Log (no truncation)</source>
        <translation>יומן (ללא קיטום)</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>טופס</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>בחר טבלאות...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>סוג</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>שם</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>הוסף את כל פריטי מסד הנתונים</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>הוסף פריט יחיד לפי שם...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>כלול</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>אל תכלול</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>כל פריטי מסד הנתונים</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>מסד נתונים '%1'</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>מצב:</translation>
    </message>
    <message>
        <source>EDB and logs, truncate ("FULL")</source>
        <translation>EDB ויומנים, קיטום ("FULL")</translation>
    </message>
    <message>
        <source>EDB and logs, no truncate ("COPY")</source>
        <translation>EDB ויומנים, ללא קיטום ("COPY")</translation>
    </message>
    <message>
        <source>Logs only, truncate ("INCREMENTAL")</source>
        <translation>יומנים בלבד, קיטום ("INCREMENTAL")</translation>
    </message>
    <message>
        <source>Logs only, no truncate ("DIFFERENTIAL")</source>
        <translation>יומנים בלבד, ללא קיטום ("DIFFERENTIAL")</translation>
    </message>
    <message>
        <source>A warning occurred while loading this Exchange backup.</source>
        <translation>התקבלה אזהרה בעת טעינת גיבוי Exchange זה.</translation>
    </message>
    <message>
        <source>Unrecognized Exchange backup type '%1', assuming 'FULL'</source>
        <translation>סוג גיבוי Exchange לא מזוהה '%1', מניח 'FULL'</translation>
    </message>
</context>
<context>
    <name>HyperVEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>טופס</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>פעולה</translation>
    </message>
    <message>
        <source>Virtual Machine</source>
        <translation>מכונה וירטואלית</translation>
    </message>
    <message>
        <source>Choose VMs...</source>
        <translation>בחר מכונות וירטואליות...</translation>
    </message>
    <message>
        <source>Exclude file...</source>
        <translation>אל תכלול קובץ...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>כלול</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>אל תכלול</translation>
    </message>
    <message>
        <source>All VMs</source>
        <translation>כל המכונות הווירטואליות</translation>
    </message>
    <message>
        <source>VM '%1'</source>
        <translation>מכונה וירטואלית '%1'</translation>
    </message>
    <message>
        <source>Select file...</source>
        <translation>בחר קובץ...</translation>
    </message>
</context>
<context>
    <name>SQLBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>עיון...</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>פריט</translation>
    </message>
    <message>
        <source>Select %1 to back up...</source>
        <translation>בחר %1 לגיבוי...</translation>
    </message>
    <message>
        <source>Failed to browse %1.</source>
        <translation>העיון ב-%1 נכשל.</translation>
    </message>
</context>
<context>
    <name>MSSQLBrowserDialog</name>
    <message>
        <source>Microsoft SQL Server databases</source>
        <translation>מסדי נתונים של Microsoft SQL Server</translation>
    </message>
</context>
<context>
    <name>MySQLBrowserDialog</name>
    <message>
        <source>MySQL databases</source>
        <translation>מסדי נתונים של MySQL</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBBrowserDialog</name>
    <message>
        <source>Exchange Organization</source>
        <translation>ארגון Exchange</translation>
    </message>
    <message>
        <source>Microsoft Exchange databases</source>
        <translation>מסדי נתונים של Microsoft Exchange</translation>
    </message>
</context>
<context>
    <name>HyperVBrowserDialog</name>
    <message>
        <source>Hyper-V</source>
        <translation>Hyper-V</translation>
    </message>
    <message>
        <source>Hyper-V virtual machines</source>
        <translation>מכונות וירטואליות של Hyper-V</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineProps</name>
    <message>
        <source>Unknown (%1)</source>
        <translation>לא ידוע (%1)</translation>
    </message>
    <message>
        <source>Malformed property '%1', skipping</source>
        <translation>מאפיין פגום '%1', מדלג</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>טופס</translation>
    </message>
    <message>
        <source>VSS Writer</source>
        <translation>כותב VSS</translation>
    </message>
    <message>
        <source>Component</source>
        <translation>רכיב</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>מצב:</translation>
    </message>
    <message>
        <source>VSS Full</source>
        <translation>VSS מלא</translation>
    </message>
    <message>
        <source>VSS Copy</source>
        <translation>VSS העתקה</translation>
    </message>
    <message>
        <source>VSS Incremental</source>
        <translation>VSS מצטבר</translation>
    </message>
    <message>
        <source>VSS Differential</source>
        <translation>VSS דיפרנציאלי</translation>
    </message>
    <message>
        <source>VSS Log</source>
        <translation>VSS יומן</translation>
    </message>
    <message>
        <source>VSS Other</source>
        <translation>VSS אחר</translation>
    </message>
    <message>
        <source>A warning occurred while loading this backup.</source>
        <translation>התקבלה אזהרה בעת טעינת גיבוי זה.</translation>
    </message>
    <message>
        <source>All writer components</source>
        <translation>כל רכיבי הכותב</translation>
    </message>
</context>
<context>
    <name>VSSComponentBrowser</name>
    <message>
        <source>VSS Writer components</source>
        <translation>רכיבי כותבי VSS</translation>
    </message>
    <message>
        <source>Select VSS Writer components for backup...</source>
        <translation>בחר רכיבי כותבי VSS לגיבוי...</translation>
    </message>
    <message>
        <source>Failed to browse VSS components.</source>
        <translation>העיון ברכיבי VSS נכשל.</translation>
    </message>
</context>
<context>
    <name>SourceEditorFirstCreationWizard</name>
    <message>
        <source>New Protected Item</source>
        <translation>פריט מוגן חדש</translation>
    </message>
    <message>
        <source>Configure settings for the new Protected Item</source>
        <translation>הגדרת הפריט המוגן החדש</translation>
    </message>
    <message>
        <source>Select items to be backed up</source>
        <translation>בחירת הפריטים לגיבוי</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>פקודות</translation>
    </message>
    <message>
        <source>Add commands to run before or after the backup job</source>
        <translation>הוספת פקודות לפני הגיבוי או אחריו</translation>
    </message>
    <message>
        <source>Schedules</source>
        <translation>תזמונים</translation>
    </message>
    <message>
        <source>Choose when the backup job should run</source>
        <translation>בחירת מועד הגיבוי</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>שמירה</translation>
    </message>
    <message>
        <source>Configure how many older backup snapshots to keep</source>
        <translation>כמה גיבויים ישנים לשמור</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>סיום</translation>
    </message>
    <message>
        <source>Process completed</source>
        <translation>התהליך הושלם</translation>
    </message>
    <message>
        <source>You have completed setting up the new Protected Item.</source>
        <translation>סיימת להגדיר את הפריט המוגן החדש.</translation>
    </message>
    <message>
        <source>Default (no extra commands)</source>
        <translation>ברירת מחדל (ללא פקודות נוספות)</translation>
    </message>
    <message>
        <source>Run a backup now</source>
        <translation>הפעלת גיבוי עכשיו</translation>
    </message>
</context>
<context>
    <name>WinDiskEngineFrame</name>
    <message>
        <source>Disk</source>
        <translation>דיסק</translation>
    </message>
    <message>
        <source>Data Size</source>
        <translation>גודל נתונים</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>גודל כולל</translation>
    </message>
    <message>
        <source>Forensic mode</source>
        <translation>מצב פורנזי</translation>
    </message>
    <message>
        <source>All disks (%1)</source>
        <translation>כל הדיסקים (%1)</translation>
    </message>
    <message>
        <source>Unlabelled partition</source>
        <translation>מחיצה ללא שם</translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation>אמצעי אחסון %1</translation>
    </message>
    <message>
        <source>Failed to browse local disks</source>
        <translation>לא ניתן היה לעיין בדיסקים המקומיים</translation>
    </message>
    <message>
        <source>Protected Item using unsupported setting or feature</source>
        <translation>פריט מוגן עם הגדרה שאינה נתמכת</translation>
    </message>
    <message>
        <source>Missing selected disk</source>
        <translation>הדיסק שנבחר חסר</translation>
    </message>
    <message>
        <source>Missing excluded disk</source>
        <translation>הדיסק שהוחרג חסר</translation>
    </message>
    <message>
        <source>Missing selected partition</source>
        <translation>המחיצה שנבחרה חסרה</translation>
    </message>
    <message>
        <source>Missing excluded partition</source>
        <translation>המחיצה שהוחרגה חסרה</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>טופס</translation>
    </message>
</context>
<context>
    <name>SSHTunnelDialog</name>
    <message>
        <source>SSH Tunnel</source>
        <translation>מנהרת SSH</translation>
    </message>
    <message>
        <source>SSH Server:</source>
        <translation>שרת SSH:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>שם משתמש:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>הזדהות:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>סיסמה</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>מפתח פרטי</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>סיסמה:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>מפתח פרטי:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>אימות מארח:</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>נתיב מותאם לקובץ known_hosts...</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>אפשר כל מפתח מארח</translation>
    </message>
    <message>
        <source>Native (~/.ssh/known_hosts and the system's known_hosts file)</source>
        <translation>מקורי (‎~/.ssh/known_hosts‎ וקובץ known_hosts של המערכת)</translation>
    </message>
    <message>
        <source>Select a custom path to known_hosts file...</source>
        <translation>בחר נתיב מותאם לקובץ known_hosts...</translation>
    </message>
    <message>
        <source>hostname:22</source>
        <translation>שם-מארח:22</translation>
    </message>
</context>
<context>
    <name>AddReplicaMemberDialog</name>
    <message>
        <source>MongoDB Replica Set Member</source>
        <translation>חבר בקבוצת העתקים של MongoDB</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>כתובת:</translation>
    </message>
</context>
<context>
    <name>MongoDBBrowserDialog</name>
    <message>
        <source>MongoDB databases</source>
        <translation>מסדי נתונים של MongoDB</translation>
    </message>
</context>
<context>
    <name>MongoDBEngineFrame</name>
    <message>
        <source>Authentication</source>
        <translation>הזדהות</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>חיבור</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>מתקדם</translation>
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
        <source>Authentication Database:</source>
        <translation>מסד נתוני אימות:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>סוג:</translation>
    </message>
    <message>
        <source>Direct Connection</source>
        <translation>חיבור ישיר</translation>
    </message>
    <message>
        <source>SSH Tunnel</source>
        <translation>מנהרת SSH</translation>
    </message>
    <message>
        <source>Replica Set</source>
        <translation>קבוצת העתקים</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>שרת:</translation>
    </message>
    <message>
        <source>Members:</source>
        <translation>חברים:</translation>
    </message>
    <message>
        <source>Use SSL protocol</source>
        <translation>שימוש בפרוטוקול SSL</translation>
    </message>
    <message>
        <source>Allow self-signed certificate</source>
        <translation>אפשר אישור בחתימה עצמית</translation>
    </message>
    <message>
        <source>Allow invalid hostnames</source>
        <translation>אפשר שמות מארח לא תקינים</translation>
    </message>
    <message>
        <source>The stored connection settings could not be read. They are kept as stored unless you change the connection here.</source>
        <translation>לא ניתן היה לקרוא את הגדרות החיבור השמורות. הן יישמרו כפי שהן אלא אם תשנה כאן את החיבור.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>טופס</translation>
    </message>
    <message>
        <source>CA file path:</source>
        <translation>נתיב קובץ CA:</translation>
    </message>
    <message>
        <source>Client certificate path:</source>
        <translation>נתיב אישור הלקוח:</translation>
    </message>
    <message>
        <source>Client key password:</source>
        <translation>סיסמת מפתח הלקוח:</translation>
    </message>
    <message>
        <source>Custom mongo shell path:</source>
        <translation>נתיב מותאם ל-mongo shell:</translation>
    </message>
    <message>
        <source>Custom mongodump path:</source>
        <translation>נתיב מותאם ל-mongodump:</translation>
    </message>
    <message>
        <source>Local address:</source>
        <translation>כתובת מקומית:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>שם:</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>הקרוב ביותר</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>אופציונלי</translation>
    </message>
    <message>
        <source>Primary</source>
        <translation>ראשי</translation>
    </message>
    <message>
        <source>Primary Preferred</source>
        <translation>עדיפות לראשי</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>אקראי</translation>
    </message>
    <message>
        <source>Read Preference:</source>
        <translation>העדפת קריאה:</translation>
    </message>
    <message>
        <source>Remote address:</source>
        <translation>כתובת מרוחקת:</translation>
    </message>
    <message>
        <source>SSH Tunnel...</source>
        <translation>מנהרת SSH...</translation>
    </message>
    <message>
        <source>SSH Tunnel:</source>
        <translation>מנהרת SSH:</translation>
    </message>
    <message>
        <source>SSL</source>
        <translation>SSL</translation>
    </message>
    <message>
        <source>Secondary</source>
        <translation>משני</translation>
    </message>
    <message>
        <source>Secondary Preferred</source>
        <translation>עדיפות למשני</translation>
    </message>
    <message>
        <source>Select a .pem file that contains both the TLS/SSL certificate and key.</source>
        <translation>בחר קובץ ‎.pem‎ המכיל גם את אישור TLS/SSL וגם את המפתח.</translation>
    </message>
    <message>
        <source>Select a Certificate Authority file...</source>
        <translation>בחר קובץ רשות אישורים...</translation>
    </message>
    <message>
        <source>Select a custom mongo shell binary...</source>
        <translation>בחר קובץ הפעלה מותאם של mongo shell...</translation>
    </message>
    <message>
        <source>Select a custom mongodump binary...</source>
        <translation>בחר קובץ הפעלה מותאם של mongodump...</translation>
    </message>
    <message>
        <source>admin</source>
        <translation>admin</translation>
    </message>
    <message>
        <source>localhost</source>
        <translation>localhost</translation>
    </message>
</context>
<context>
    <name>RequestDestinationDialog</name>
    <message>
        <source>Add Storage Vault</source>
        <translation>הוספת כספת אחסון</translation>
    </message>
    <message>
        <source>Request a new Storage Vault from your storage provider:</source>
        <translation>בקשת כספת אחסון חדשה מספק האחסון שלך:</translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation>מותאם אישית...</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>טוען...</translation>
    </message>
    <message>
        <source>Couldn't load Storage Vaults from the server.</source>
        <translation>לא ניתן לטעון כספות אחסון מהשרת.</translation>
    </message>
    <message>
        <source>Invalid response from the server.</source>
        <translation>תגובה לא תקינה מהשרת.</translation>
    </message>
    <message>
        <source>Failed to add Storage Vault.</source>
        <translation>הוספת כספת האחסון נכשלה.</translation>
    </message>
    <message>
        <source>Failed to refresh Storage Vaults.</source>
        <translation>רענון כספות האחסון נכשל.</translation>
    </message>
</context>
<context>
    <name>B2BucketBrowserDialog</name>
    <message>
        <source>Couldn't retrieve list of buckets.</source>
        <translation>לא ניתן לקבל את רשימת הדליים.</translation>
    </message>
    <message>
        <source>Couldn't create bucket.</source>
        <translation>לא ניתן ליצור דלי.</translation>
    </message>
</context>
<context>
    <name>CloudBucketBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>עיון...</translation>
    </message>
    <message>
        <source>Add new...</source>
        <translation>הוספת חדש...</translation>
    </message>
    <message>
        <source>Bucket</source>
        <translation>דלי</translation>
    </message>
    <message>
        <source>Enter new bucket name:</source>
        <translation>שם הדלי החדש:</translation>
    </message>
</context>
<context>
    <name>DestinationEditorDialog</name>
    <message>
        <source>Storage Vault</source>
        <translation>כספת אחסון</translation>
    </message>
    <message>
        <source>General</source>
        <translation>כללי</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>אחסון</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>פקודה</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>הצפנה</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>שם:</translation>
    </message>
    <message>
        <source>Retention:</source>
        <translation>שמירה:</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>שינוי...</translation>
    </message>
    <message>
        <source>Unauthorized to make changes.</source>
        <translation>אין הרשאה לבצע שינויים.</translation>
    </message>
    <message>
        <source>No</source>
        <translation>לא</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>אוטומטי</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>מופעל</translation>
    </message>
    <message>
        <source>Retention policy applies individually for each Protected Item backed up inside this Storage Vault. Retention policies may be overridden for each Protected Item.</source>
        <translation>מדיניות השמירה חלה בנפרד על כל פריט מוגן שמגובה בכספת אחסון זו. ניתן לעקוף אותה עבור כל פריט מוגן.</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>דחיסה:</translation>
    </message>
    <message>
        <source>Deduplication:</source>
        <translation>מניעת כפילויות:</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>הצפנה:</translation>
    </message>
    <message>
        <source>Initialized:</source>
        <translation>אותחל:</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>מפתח:</translation>
    </message>
</context>
<context>
    <name>DestinationLocationDialog</name>
    <message>
        <source>Storage Location</source>
        <translation>מיקום אחסון</translation>
    </message>
</context>
<context>
    <name>DestinationLocationFrame</name>
    <message>
        <source>Spanned</source>
        <translation>מפוצל</translation>
    </message>
    <message>
        <source>Are you sure you want to continue?</source>
        <translation>האם אתה בטוח שברצונך להמשיך?</translation>
    </message>
    <message>
        <source>Local Path</source>
        <translation>נתיב מקומי</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>נתיב:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>עיון...</translation>
    </message>
    <message>
        <source>Network share authentication</source>
        <translation>אימות שיתוף רשת</translation>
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
        <source>Clear</source>
        <translation>נקה</translation>
    </message>
    <message>
        <source>If the bucket does not exist, it will be automatically created in the "US East (N. Virginia)" region.</source>
        <translation>אם הדלי אינו קיים, הוא ייווצר אוטומטית באזור "US East (N. Virginia)".</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>שם מארח:</translation>
    </message>
    <message>
        <source>Bucket ID:</source>
        <translation>מזהה דלי:</translation>
    </message>
    <message>
        <source>Bucket Key:</source>
        <translation>מפתח דלי:</translation>
    </message>
    <message>
        <source>Access key:</source>
        <translation>מפתח גישה:</translation>
    </message>
    <message>
        <source>Secret key:</source>
        <translation>מפתח סודי:</translation>
    </message>
    <message>
        <source>Bucket:</source>
        <translation>דלי:</translation>
    </message>
    <message>
        <source>Subdirectory:</source>
        <translation>תיקיית משנה:</translation>
    </message>
    <message>
        <source>Region:</source>
        <translation>אזור:</translation>
    </message>
    <message>
        <source>Use V2 signing</source>
        <translation>שימוש בחתימת V2</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/config file)</source>
        <translation>מובנה (קובץ חיצוני ‎~/.ssh/config)</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>סיסמה</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>מפתח פרטי</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/known_hosts file)</source>
        <translation>מובנה (קובץ חיצוני ‎~/.ssh/known_hosts)</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>התרת כל מפתח מארח</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>נתיב מותאם אישית לקובץ known_hosts...</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>כתובת:</translation>
    </message>
    <message>
        <source>Remote path:</source>
        <translation>נתיב מרוחק:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>הזדהות:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>מפתח פרטי:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>אימות מארח:</translation>
    </message>
    <message>
        <source>Plaintext</source>
        <translation>ללא הצפנה</translation>
    </message>
    <message>
        <source>Implicit FTPS</source>
        <translation>FTPS מרומז</translation>
    </message>
    <message>
        <source>Explicit FTPS</source>
        <translation>FTPS מפורש</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>אבטחה:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>יציאה:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>תיקייה:</translation>
    </message>
    <message>
        <source>Store in default home directory</source>
        <translation>שמירה בתיקיית הבית המוגדרת כברירת מחדל</translation>
    </message>
    <message>
        <source>Custom directory</source>
        <translation>תיקייה מותאמת אישית</translation>
    </message>
    <message>
        <source>Connections:</source>
        <translation>חיבורים:</translation>
    </message>
    <message>
        <source>Accept invalid SSL certificate from the FTP server</source>
        <translation>קבלת אישור SSL לא תקף משרת ה-FTP</translation>
    </message>
    <message>
        <source>Default (none)</source>
        <translation>ברירת מחדל (ללא)</translation>
    </message>
    <message>
        <source>Realm address:</source>
        <translation>כתובת תחום:</translation>
    </message>
    <message>
        <source>Account name:</source>
        <translation>שם חשבון:</translation>
    </message>
    <message>
        <source>Account key:</source>
        <translation>מפתח חשבון:</translation>
    </message>
    <message>
        <source>Container:</source>
        <translation>מכל:</translation>
    </message>
    <message>
        <source>The container will be automatically created if it does not exist.</source>
        <translation>המכל ייווצר אוטומטית אם אינו קיים.</translation>
    </message>
    <message>
        <source>Key ID:</source>
        <translation>מזהה מפתח:</translation>
    </message>
    <message>
        <source>Application key:</source>
        <translation>מפתח יישום:</translation>
    </message>
    <message>
        <source>Bucket name:</source>
        <translation>שם דלי:</translation>
    </message>
    <message>
        <source>Optional settings</source>
        <translation>הגדרות רשות</translation>
    </message>
    <message>
        <source>Set to zero to use the default connection limit.</source>
        <translation>יש להזין אפס כדי להשתמש במגבלת החיבורים המוגדרת כברירת מחדל.</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>חיבור</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>מתקדם</translation>
    </message>
    <message>
        <source>Auth Endpoint:</source>
        <translation>נקודת קצה לאימות:</translation>
    </message>
    <message>
        <source>API Key:</source>
        <translation>מפתח API:</translation>
    </message>
    <message>
        <source>Domain name:</source>
        <translation>שם תחום:</translation>
    </message>
    <message>
        <source>Tenant name:</source>
        <translation>שם דייר:</translation>
    </message>
    <message>
        <source>Tenant ID:</source>
        <translation>מזהה דייר:</translation>
    </message>
    <message>
        <source>Tenant Domain:</source>
        <translation>תחום דייר:</translation>
    </message>
    <message>
        <source>Trust ID:</source>
        <translation>מזהה אמון:</translation>
    </message>
    <message>
        <source>Container Policy:</source>
        <translation>מדיניות מכל:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>ללא</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>רשות</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>ברירת מחדל</translation>
    </message>
    <message>
        <source>If different from user domain</source>
        <translation>אם שונה מתחום המשתמש</translation>
    </message>
    <message>
        <source>If container does not exist</source>
        <translation>אם המכל אינו קיים</translation>
    </message>
    <message>
        <source>Amazon S3</source>
        <translation>Amazon S3</translation>
    </message>
    <message>
        <source>Google Cloud Storage</source>
        <translation>Google Cloud Storage</translation>
    </message>
    <message>
        <source>Wasabi</source>
        <translation>Wasabi</translation>
    </message>
    <message>
        <source>S3-compatible</source>
        <translation>תואם S3</translation>
    </message>
    <message>
        <source>Amazon S3 China (Beijing) Isolated Region</source>
        <translation>Amazon S3 סין (בייג'ינג), אזור מבודד</translation>
    </message>
    <message>
        <source>FTP</source>
        <translation>FTP</translation>
    </message>
    <message>
        <source>SFTP</source>
        <translation>SFTP</translation>
    </message>
    <message>
        <source>Azure Blob Storage</source>
        <translation>Azure Blob Storage</translation>
    </message>
    <message>
        <source>Backblaze B2 Cloud Storage</source>
        <translation>Backblaze B2 Cloud Storage</translation>
    </message>
    <message>
        <source>OpenStack Swift</source>
        <translation>OpenStack Swift</translation>
    </message>
    <message>
        <source>WARNING: Removing a target location from the Spanned group may prevent the application from finding data. When removing a target location, please ensure that all data is moved into one of the remaining target locations.</source>
        <translation>אזהרה: הסרת מיקום יעד מהקבוצה המפוצלת עלולה למנוע מהיישום למצוא נתונים. בעת הסרת מיקום יעד, יש לוודא שכל הנתונים הועברו לאחד ממיקומי היעד הנותרים.</translation>
    </message>
    <message>
        <source>Windows network authentication</source>
        <translation>אימות רשת של Windows</translation>
    </message>
</context>
<context>
    <name>utilQuarnPolicy</name>
    <message>
        <source>Local Path: [%1]</source>
        <translation>נתיב מקומי: [%1]</translation>
    </message>
    <message>
        <source>Spanned</source>
        <translation>מפוצל</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>אחסון</translation>
    </message>
    <message>
        <source>Google Cloud Storage</source>
        <translation>Google Cloud Storage</translation>
    </message>
    <message>
        <source>Amazon S3</source>
        <translation>Amazon S3</translation>
    </message>
    <message>
        <source>S3-compatible</source>
        <translation>תואם S3</translation>
    </message>
    <message>
        <source>Azure Blob Storage</source>
        <translation>Azure Blob Storage</translation>
    </message>
    <message>
        <source>OpenStack Swift</source>
        <translation>OpenStack Swift</translation>
    </message>
    <message>
        <source>Backblaze B2 Cloud Storage</source>
        <translation>Backblaze B2 Cloud Storage</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::RestoreWizard</name>
    <message>
        <source>Restore</source>
        <translation>שחזור</translation>
    </message>
    <message>
        <source>Delete this snapshot...</source>
        <translation>מחיקת תמונת מצב זו...</translation>
    </message>
    <message>
        <source>Delete Files...</source>
        <translation>מחיקת קבצים...</translation>
    </message>
    <message>
        <source>Select a Storage Vault</source>
        <translation>בחירת כספת אחסון</translation>
    </message>
    <message>
        <source>This wizard will guide you through the process of restoring your data.</source>
        <translation>אשף זה ינחה אותך בתהליך שחזור הנתונים שלך.</translation>
    </message>
    <message>
        <source>Please select a Storage Vault to restore from:</source>
        <translation>יש לבחור כספת אחסון לשחזור ממנה:</translation>
    </message>
    <message>
        <source>No data is available inside the selected Storage Vault.</source>
        <translation>אין נתונים זמינים בכספת האחסון שנבחרה.</translation>
    </message>
    <message>
        <source>Select a Protected Item</source>
        <translation>בחירת פריט מוגן</translation>
    </message>
    <message>
        <source>Select a Protected Item to restore:</source>
        <translation>יש לבחור פריט מוגן לשחזור:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>חיפוש</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>פריט מוגן</translation>
    </message>
    <message>
        <source>Backup date</source>
        <translation>תאריך גיבוי</translation>
    </message>
    <message>
        <source>Show items from other devices</source>
        <translation>הצגת פריטים ממכשירים אחרים</translation>
    </message>
    <message>
        <source>Show unknown items</source>
        <translation>הצגת פריטים לא ידועים</translation>
    </message>
    <message>
        <source>Select items</source>
        <translation>בחירת פריטים</translation>
    </message>
    <message>
        <source>All items</source>
        <translation>כל הפריטים</translation>
    </message>
    <message>
        <source>Select items...</source>
        <translation>בחירת פריטים...</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>נתיב</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>גודל</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>שונה</translation>
    </message>
    <message>
        <source>Select an output directory</source>
        <translation>בחירת תיקיית יעד</translation>
    </message>
    <message>
        <source>Restore as:</source>
        <translation>שחזור בתור:</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>קבצים ותיקיות</translation>
    </message>
    <message>
        <source>Download only, do not save</source>
        <translation>הורדה בלבד, ללא שמירה</translation>
    </message>
    <message>
        <source>Program Input</source>
        <translation>קלט לתוכנית</translation>
    </message>
    <message>
        <source>Select an output directory:</source>
        <translation>בחירת תיקיית יעד:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>עיון...</translation>
    </message>
    <message>
        <source>Overwrite existing files</source>
        <translation>דריסת קבצים קיימים</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>פקודה:</translation>
    </message>
    <message>
        <source>Process multiple files using:</source>
        <translation>עיבוד קבצים מרובים באמצעות:</translation>
    </message>
    <message>
        <source>Multiple commands</source>
        <translation>פקודות מרובות</translation>
    </message>
    <message>
        <source>Tar stream</source>
        <translation>זרם tar</translation>
    </message>
    <message>
        <source>Progress...</source>
        <translation>התקדמות...</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>אין כספות אחסון זמינות לשחזור.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this Storage Vault.</source>
        <translation>לא ניתן לקבל את רשימת תמונות המצב מכספת אחסון זו.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this destination!</source>
        <translation>לא ניתן לקבל את רשימת תמונות המצב מיעד זה!</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>לא ידוע</translation>
    </message>
    <message>
        <source>%1 (Device "%2")</source>
        <translation>%1 (מכשיר "%2")</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>האחרון</translation>
    </message>
    <message>
        <source>%1 snapshot(s)</source>
        <translation>%1 תמונות מצב</translation>
    </message>
    <message>
        <source>Delete backup job</source>
        <translation>מחיקת משימת גיבוי</translation>
    </message>
    <message>
        <source>Are you sure you want to remove this backup job?
It will no longer be possible to recover data from this job.</source>
        <translation>האם אכן להסיר משימת גיבוי זו?
לא ניתן יהיה עוד לשחזר נתונים ממשימה זו.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>מחיקת קבצים</translation>
    </message>
    <message>
        <source>Selected %1 items will be deleted permanently, folders with all their contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>%1 הפריטים שנבחרו יימחקו לצמיתות, תיקיות יחד עם כל תוכנן. להמשיך?
לא ניתן לבטל את המחיקה.</translation>
    </message>
    <message>
        <source>The output folder must be a full path.</source>
        <translation>תיקיית הפלט חייבת להיות נתיב מלא.</translation>
    </message>
    <message>
        <source>The selected item will be deleted permanently, a folder with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>הפריט שנבחר יימחק לצמיתות, תיקייה עם כל תוכנה. להמשיך?
לא ניתן לבטל את המחיקה.</translation>
    </message>
    <message>
        <source>The selected folder will be deleted permanently, with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>התיקייה שנבחרה תימחק לצמיתות, עם כל תוכנה. האם ברצונך להמשיך?
המחיקה בלתי הפיכה.</translation>
    </message>
    <message>
        <source>The selected file will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>הקובץ שנבחר יימחק לצמיתות. האם ברצונך להמשיך?
המחיקה בלתי הפיכה.</translation>
    </message>
    <message>
        <source>Selected %1 files will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>%1 הקבצים שנבחרו יימחקו לצמיתות. האם ברצונך להמשיך?
המחיקה בלתי הפיכה.</translation>
    </message>
    <message>
        <source>deleted item</source>
        <translation>פריט שנמחק</translation>
    </message>
    <message>
        <source>%1 (deleted)</source>
        <translation>%1 (נמחק)</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SnapshotTreeWidget</name>
    <message>
        <source>Loading...</source>
        <translation>טוען...</translation>
    </message>
    <message>
        <source>Couldn't retrieve file list for this snapshot!</source>
        <translation>לא ניתן לקבל את רשימת הקבצים של תמונת מצב זו!</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SearchResult</name>
    <message>
        <source>Search</source>
        <translation>חיפוש</translation>
    </message>
    <message>
        <source>Restore Selected Files...</source>
        <translation>שחזור הקבצים שנבחרו...</translation>
    </message>
    <message>
        <source>Restore Selected Files</source>
        <translation>שחזור הקבצים שנבחרו</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>שם קובץ</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>מכיל</translation>
    </message>
    <message>
        <source>matches regex</source>
        <translation>תואם לביטוי רגולרי</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>שווה ל</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>תלוי רישיות</translation>
    </message>
    <message>
        <source>File size...</source>
        <translation>גודל קובץ...</translation>
    </message>
    <message>
        <source>between</source>
        <translation>בין</translation>
    </message>
    <message>
        <source>and</source>
        <translation>לבין</translation>
    </message>
    <message>
        <source>File modification time...</source>
        <translation>זמן שינוי הקובץ...</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>תמונות מצב</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>שונה</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>גודל</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>נתיב הקובץ</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>שחזור</translation>
    </message>
    <message>
        <source>Select a backup to search.</source>
        <translation>יש לבחור גיבוי לחיפוש.</translation>
    </message>
    <message>
        <source>Error loading search results.</source>
        <translation>שגיאה בטעינת תוצאות החיפוש.</translation>
    </message>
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
        <source>Some folders could not be searched.</source>
        <translation>לא ניתן היה לחפש בחלק מהתיקיות.</translation>
    </message>
    <message>
        <source>The selected files are from different backups. Select files of one backup to restore.</source>
        <translation>הקבצים שנבחרו שייכים לגיבויים שונים. בחר קבצים מגיבוי אחד לשחזור.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::BackupWizard</name>
    <message>
        <source>Backup</source>
        <translation>גיבוי</translation>
    </message>
    <message>
        <source>Select a Protected Item to back up</source>
        <translation>יש לבחור פריט מוגן לגיבוי</translation>
    </message>
    <message>
        <source>Select a Storage Vault to back up to</source>
        <translation>יש לבחור כספת אחסון שאליה יתבצע הגיבוי</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>הצגת אפשרויות מתקדמות</translation>
    </message>
    <message>
        <source>Couldn't start the backup.</source>
        <translation>לא ניתן להתחיל את הגיבוי.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::ImportWizard</name>
    <message>
        <source>Import</source>
        <translation>ייבוא</translation>
    </message>
    <message>
        <source>Import settings from another backup product</source>
        <translation>ייבוא הגדרות ממוצר גיבוי אחר</translation>
    </message>
    <message>
        <source>Couldn't retrieve product list for import.</source>
        <translation>לא ניתן לקבל את רשימת המוצרים לייבוא.</translation>
    </message>
    <message>
        <source>Couldn't find any compatible backup products to import on this device.</source>
        <translation>לא נמצאו במכשיר זה מוצרי גיבוי תואמים לייבוא.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserDialog</name>
    <message>
        <source>Logs</source>
        <translation>יומנים</translation>
    </message>
    <message>
        <source>View log</source>
        <translation>הצג יומן</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>סינון</translation>
    </message>
    <message>
        <source>Filter job list</source>
        <translation>סנן את רשימת המשימות</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>רענן</translation>
    </message>
    <message>
        <source>Refresh job list</source>
        <translation>רענן את רשימת המשימות</translation>
    </message>
    <message>
        <source>Any type</source>
        <translation>כל סוג</translation>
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
        <source>Any status</source>
        <translation>כל מצב</translation>
    </message>
    <message>
        <source>Any error status</source>
        <translation>כל מצב שגיאה</translation>
    </message>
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
        <source>Quota exceeded</source>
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
        <source>My device</source>
        <translation>המכשיר שלי</translation>
    </message>
    <message>
        <source>Any device</source>
        <translation>כל מכשיר</translation>
    </message>
    <message>
        <source>Any Protected Item</source>
        <translation>כל פריט מוגן</translation>
    </message>
    <message>
        <source>Any Storage Vault</source>
        <translation>כל כספת אחסון</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserFrame</name>
    <message>
        <source>Frame</source>
        <translation>מסגרת</translation>
    </message>
    <message>
        <source>Failed to retrieve job information.</source>
        <translation>לא ניתן לאחזר את פרטי המשימות.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserModel</name>
    <message>
        <source>unknown</source>
        <translation>לא ידוע</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>לא זמין</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>סוג</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>מצב</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>פריט מוגן</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>כספת אחסון</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>התחיל</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>הסתיים</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>משך</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>קבצים</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>תיקיות</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>גודל</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>הועלה</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>הורד</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>גרסה</translation>
    </message>
</context>
<context>
    <name>pellory::ProgressBarFrame</name>
    <message>
        <source>Operation</source>
        <translation>פעולה</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>מצב:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>משך:</translation>
    </message>
    <message>
        <source>ETA:</source>
        <translation>זמן משוער:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>התקדמות:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>מהירות:</translation>
    </message>
    <message>
        <source>Transfer:</source>
        <translation>העברה:</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>סגור</translation>
    </message>
    <message>
        <source>Logs...</source>
        <translation>יומנים...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>ביטול</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>זמן</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>הודעה</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>מבטל...</translation>
    </message>
    <message>
        <source>Couldn't cancel.</source>
        <translation>לא ניתן לבטל.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDataModel</name>
    <message>
        <source>Time</source>
        <translation>זמן</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>הודעה</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDialog</name>
    <message>
        <source>Report</source>
        <translation>דוח</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>שמור</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>שמור...</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>העתק ללוח</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>רענן</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>שם משתמש:</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>שם החשבון:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>סוג:</translation>
    </message>
    <message>
        <source>Total Size:</source>
        <translation>גודל כולל:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>מצב:</translation>
    </message>
    <message>
        <source>Files:</source>
        <translation>קבצים:</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>התחיל:</translation>
    </message>
    <message>
        <source>Directories:</source>
        <translation>תיקיות:</translation>
    </message>
    <message>
        <source>Stopped:</source>
        <translation>הסתיים:</translation>
    </message>
    <message>
        <source>Uploaded:</source>
        <translation>הועלה:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>משך:</translation>
    </message>
    <message>
        <source>Downloaded:</source>
        <translation>הורד:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>פריט מוגן:</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>מכשיר:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>כספת אחסון:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>גרסה:</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>נתיב</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>גודל</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>שונה</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>קבצים</translation>
    </message>
    <message>
        <source>Failed to load detail for this job.</source>
        <translation>לא ניתן לטעון את פרטי המשימה.</translation>
    </message>
    <message>
        <source>Username: %1</source>
        <translation>שם משתמש: %1</translation>
    </message>
    <message>
        <source>Type: %1</source>
        <translation>סוג: %1</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>מצב: %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>התחיל: %1</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>הסתיים: %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>משך: %1</translation>
    </message>
    <message>
        <source>Protected Item: %1</source>
        <translation>פריט מוגן: %1</translation>
    </message>
    <message>
        <source>Storage Vault: %1</source>
        <translation>כספת אחסון: %1</translation>
    </message>
    <message>
        <source>Account Name: %1</source>
        <translation>שם החשבון: %1</translation>
    </message>
    <message>
        <source>Total Size: %1</source>
        <translation>גודל כולל: %1</translation>
    </message>
    <message>
        <source>Files: %1</source>
        <translation>קבצים: %1</translation>
    </message>
    <message>
        <source>Directories: %1</source>
        <translation>תיקיות: %1</translation>
    </message>
    <message>
        <source>Uploaded: %1</source>
        <translation>הועלה: %1</translation>
    </message>
    <message>
        <source>Downloaded: %1</source>
        <translation>הורד: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>מכשיר: %1</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>גרסה: %1</translation>
    </message>
    <message>
        <source>Could not save the report to %1.</source>
        <translation>לא ניתן לשמור את הדוח ב-%1.</translation>
    </message>
    <message>
        <source>Save report as...</source>
        <translation>שמור דוח בשם...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>קובצי טקסט (*.txt)</translation>
    </message>
    <message>
        <source>Report copied to clipboard.</source>
        <translation>הדוח הועתק ללוח.</translation>
    </message>
    <message>
        <source>This snapshot is no longer in the Storage Vault: files were deleted from it later, and a new snapshot without them took its place, or the whole snapshot was deleted.</source>
        <translation>תמונת המצב הזו כבר לא נמצאת בכספת האחסון: קבצים נמחקו ממנה מאוחר יותר ותמונת מצב חדשה בלעדיהם תפסה את מקומה, או שתמונת המצב כולה נמחקה.</translation>
    </message>
    <message>
        <source>The snapshot that took its place holds the files that were kept.</source>
        <translation>תמונת המצב שתפסה את מקומה מכילה את הקבצים שנשמרו.</translation>
    </message>
    <message>
        <source>Show Its Files</source>
        <translation>הצגת הקבצים שלה</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation>מסגרת</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>משימות</translation>
    </message>
    <message>
        <source>Edit settings</source>
        <translation>ערוך הגדרות</translation>
    </message>
    <message>
        <source>Backup now</source>
        <translation>גבה עכשיו</translation>
    </message>
    <message>
        <source>History</source>
        <translation>היסטוריה</translation>
    </message>
</context>
<context>
    <name>RegisterDeviceDialog</name>
    <message>
        <source>New Device</source>
        <translation>מכשיר חדש</translation>
    </message>
    <message>
        <source>This new device must be registered into your backup account.

Enter a name for the new device:</source>
        <translation>יש לרשום את המכשיר החדש בחשבון הגיבוי שלך.

הזן שם למכשיר החדש:</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>שם המכשיר</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>הרשמה</translation>
    </message>
</context>
<context>
    <name>UserSettingsDialog</name>
    <message>
        <source>Unlock automatically at startup for %1 on this computer</source>
        <translation>ביטול נעילה אוטומטי בהפעלה עבור %1 במחשב זה</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>חשבון</translation>
    </message>
    <message>
        <source>Allow ## to browse file names</source>
        <translation>לאפשר ל-## לעיין בשמות הקבצים</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>שינוי...</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>ניתוק</translation>
    </message>
    <message>
        <source>Receive backup reports</source>
        <translation>קבלת דוחות גיבוי</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>כתובת דוא"ל:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>שפה:</translation>
    </message>
    <message>
        <source>Timezone:</source>
        <translation>אזור זמן:</translation>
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
        <source>Connection</source>
        <translation>חיבור</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>שרת:</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>העדפות</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>שם החשבון:</translation>
    </message>
    <message>
        <source>Lock...</source>
        <translation>נעילה...</translation>
    </message>
    <message>
        <source>Allow ## to reset my password</source>
        <translation>לאפשר ל-## לאפס את הסיסמה שלי</translation>
    </message>
    <message>
        <source>Unlock automatically at startup</source>
        <translation>ביטול נעילה אוטומטי בהפעלה</translation>
    </message>
    <message>
        <source>Allow %1 to reset my password</source>
        <translation>לאפשר ל-%1 לאפס את הסיסמה שלי</translation>
    </message>
    <message>
        <source>Allow %1 to view file names</source>
        <translation>לאפשר ל-%1 לראות את שמות הקבצים</translation>
    </message>
    <message>
        <source>Couldn't change whether file names may be viewed.</source>
        <translation>לא ניתן היה לשנות אם מותר להציג שמות קבצים.</translation>
    </message>
    <message>
        <source>Couldn't change whether the application unlocks automatically.</source>
        <translation>לא ניתן היה לשנות אם היישום נפתח אוטומטית.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>האם ברצונך להמשיך?</translation>
    </message>
    <message>
        <source>Scheduled backups will no longer run in the background.</source>
        <translation>גיבויים מתוזמנים לא יפעלו עוד ברקע.</translation>
    </message>
    <message>
        <source>Scheduled backups will still run in the background.</source>
        <translation>גיבויים מתוזמנים ימשיכו לפעול ברקע.</translation>
    </message>
    <message>
        <source>This action will disconnect you from the server.</source>
        <translation>פעולה זו תנתק אותך מהשרת.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>פעולה זו תנעל את היישום, כך שתידרש הסיסמה שלך כדי לפתוח אותו.</translation>
    </message>
</context>
<context>
    <name>HeldChangesBox</name>
    <message>
        <source>Some of your changes have not been saved to the server yet.</source>
        <translation>חלק מהשינויים שלך עדיין לא נשמרו בשרת.</translation>
    </message>
    <message>
        <source>Send them now, keep them on this computer to be sent the next time you sign in to this account on this server, or discard them?</source>
        <translation>לשלוח אותם עכשיו, לשמור אותם במחשב זה כדי שיישלחו בפעם הבאה שתתחבר לחשבון זה בשרת זה, או למחוק אותם?</translation>
    </message>
    <message>
        <source>They could not be sent.</source>
        <translation>לא ניתן היה לשלוח אותם.</translation>
    </message>
    <message>
        <source>Send now</source>
        <translation>שלח עכשיו</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>שמור</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>מחק</translation>
    </message>
    <message>
        <source>Couldn't keep your changes on this computer.</source>
        <translation>לא ניתן היה לשמור את השינויים שלך במחשב זה.</translation>
    </message>
</context>
<context>
    <name>DashboardFrame</name>
    <message>
        <source>Quota</source>
        <translation>מכסה</translation>
    </message>
    <message>
        <source>News</source>
        <translation>חדשות</translation>
    </message>
    <message>
        <source>Couldn't load news</source>
        <translation>לא ניתן לטעון את החדשות</translation>
    </message>
    <message>
        <source>Want to protect more data?</source>
        <translation>רוצה להגן על נתונים נוספים?</translation>
    </message>
    <message>
        <source>Add a new Protected Item</source>
        <translation>הוספת פריט מוגן חדש</translation>
    </message>
    <message>
        <source>Protecting %1 of %2 allowed</source>
        <translation>מגן על %1 מתוך %2 מותרים</translation>
    </message>
    <message>
        <source>Protecting %1 devices of %2 allowed</source>
        <translation>מגן על %1 התקנים מתוך %2 מותרים</translation>
    </message>
    <message>
        <source>Storing %1 of %2 allowed</source>
        <translation>מאחסן %1 מתוך %2 מותרים</translation>
    </message>
    <message>
        <source>You have no Protected Items!
Get started by adding one</source>
        <translation>אין לך פריטים מוגנים!
התחל בהוספת פריט</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>לוח בקרה</translation>
    </message>
</context>
<context>
    <name>UserChangePasswordDialog</name>
    <message>
        <source>Change password</source>
        <translation>שנה סיסמה</translation>
    </message>
    <message>
        <source>Current password is incorrect</source>
        <translation>הסיסמה הנוכחית שגויה</translation>
    </message>
    <message>
        <source>Current password:</source>
        <translation>סיסמה נוכחית:</translation>
    </message>
    <message>
        <source>Failed to change password.</source>
        <translation>שינוי הסיסמה נכשל.</translation>
    </message>
    <message>
        <source>New password must be at least 8 characters</source>
        <translation>הסיסמה החדשה חייבת להכיל לפחות 8 תווים</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>סיסמה חדשה:</translation>
    </message>
    <message>
        <source>Re-enter password:</source>
        <translation>הזן שוב את הסיסמה:</translation>
    </message>
    <message>
        <source>Re-entered password does not match</source>
        <translation>הסיסמה שהוזנה שוב אינה תואמת</translation>
    </message>
    <message>
        <source>The application will log out after changing password.</source>
        <translation>היישום יתנתק לאחר שינוי הסיסמה.</translation>
    </message>
    <message>
        <source>Working, please wait...</source>
        <translation>פועל, אנא המתן...</translation>
    </message>
</context>
</TS>
