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
</context>
<context>
    <name>QuarnQT</name>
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
</TS>
