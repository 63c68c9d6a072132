<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>IconButton</name>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Hilfsprogramm konnte nicht gestartet werden: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Eine Komponente der Anwendung wurde nicht gefunden!</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Verbindung zum lokalen Dienst verloren.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Die Anwendung konnte nicht neu gestartet werden.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Dadurch wird die Anwendung gesperrt, sodass zum Öffnen Ihr Passwort nötig ist.</translation>
    </message>
    <message>
        <source>The local service did not answer in time.</source>
        <translation>Der lokale Dienst hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>No answer came within %1 seconds.</source>
        <translation>Innerhalb von %1 Sekunden kam keine Antwort.</translation>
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
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 um %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Gestern</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 am %2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Heute um %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Gestern um %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Fehlerhafte Antwort vom Server.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>Der Benutzername stimmt nicht überein.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Die Änderungen konnten nicht auf dem Server gespeichert werden!</translation>
    </message>
    <message>
        <source>Storage Vault "%1"</source>
        <translation>Speichertresor "%1"</translation>
    </message>
    <message>
        <source>Protected Item "%1"</source>
        <translation>Geschütztes Element "%1"</translation>
    </message>
    <message>
        <source>Account settings</source>
        <translation>Kontoeinstellungen</translation>
    </message>
    <message>
        <source>The server's current profile could not be fetched, so your changes were not sent.</source>
        <translation>Das aktuelle Profil des Servers konnte nicht abgerufen werden, daher wurden Ihre Änderungen nicht gesendet.</translation>
    </message>
    <message>
        <source>The profile was changed elsewhere twice while your changes were being sent.</source>
        <translation>Das Profil wurde an anderer Stelle zweimal geändert, während Ihre Änderungen gesendet wurden.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your rename was not saved.</source>
        <translation>%1 wurde auf einem anderen Computer gelöscht; Ihre Umbenennung wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your changes to it were not saved.</source>
        <translation>%1 wurde auf einem anderen Computer gelöscht; Ihre Änderungen daran wurden nicht gespeichert.</translation>
    </message>
    <message>
        <source>%1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>%1 wurde auf einem anderen Computer geändert; diese Änderung wurde beibehalten, Ihre wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>Your account settings were changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Ihre Kontoeinstellungen wurden auf einem anderen Computer geändert; diese Änderung wurde beibehalten, Ihre wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>Storage Vault "%1" was deleted on another computer; your schedule for it was not saved.</source>
        <translation>Speichertresor "%1" wurde auf einem anderen Computer gelöscht; Ihr Zeitplan dafür wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>Your account settings</source>
        <translation>Ihre Kontoeinstellungen</translation>
    </message>
    <message>
        <source>The schedule of "%1" was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Der Zeitplan von "%1" wurde auf einem anderen Computer geändert; diese Änderung wurde beibehalten, Ihre wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>A retention range of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Ein Aufbewahrungsbereich von %1 wurde auf einem anderen Computer geändert; diese Änderung wurde beibehalten, Ihre wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>An e-mail address in your account settings was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Eine E-Mail-Adresse in Ihren Kontoeinstellungen wurde auf einem anderen Computer geändert; diese Änderung wurde beibehalten, Ihre wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>A command run before or after backups of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Ein Befehl, der vor oder nach Sicherungen von %1 ausgeführt wird, wurde auf einem anderen Computer geändert; diese Änderung wurde beibehalten, Ihre wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>A time of the schedule "%1" that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Eine Zeit des Zeitplans „%1“, die Sie entfernt haben, wurde auf einem anderen Computer geändert; sie wurde so behalten, wie sie dort geändert wurde.</translation>
    </message>
    <message>
        <source>An entry of %1 that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Ein Eintrag von %1, den Sie entfernt haben, wurde auf einem anderen Computer geändert; er wurde so behalten, wie er dort geändert wurde.</translation>
    </message>
    <message>
        <source>An entry you removed from your account settings was changed on another computer; it was kept as changed there.</source>
        <translation>Ein Eintrag, den Sie aus Ihren Kontoeinstellungen entfernt haben, wurde auf einem anderen Computer geändert; er wurde so behalten, wie er dort geändert wurde.</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Erfolgreich</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>Läuft (fortgesetzt)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Kontingent überschritten</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Verpasst</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Aufgegeben</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Unbekannt (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellung</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Bereinigung</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Entsperren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Messung</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisierung</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Neuindizierung</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Überprüfung</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Alle Sicherungen für immer behalten</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Neuer Speichertresor (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Stündlich</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Monatlich</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Einmalig</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodisch</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 Minute(n) nach der vollen Stunde</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Jeden %1 um %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Jeden Monat, am %1 um %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>Alle %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>versetzt um %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Neuer Zeitplan (%1)</translation>
    </message>
    <message>
        <source>New Protected Item (%1)</source>
        <translation>Neues geschütztes Element (%1)</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected; restore its folder instead.</source>
        <translation>Der Dateiname %1 enthält einen Zeilenumbruch und kann nicht ausgewählt werden; stellen Sie stattdessen seinen Ordner wieder her.</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected for removal.</source>
        <translation>Der Dateiname %1 enthält einen Zeilenumbruch und kann nicht zum Entfernen ausgewählt werden.</translation>
    </message>
    <message>
        <source>The password holds a line break and cannot be passed on.</source>
        <translation>Das Passwort enthält einen Zeilenumbruch und kann nicht weitergegeben werden.</translation>
    </message>
    <message>
        <source>%1 backup job(s)</source>
        <translation>%1 Sicherung(en)</translation>
    </message>
    <message>
        <source>Backup jobs since %1</source>
        <translation>Sicherungen seit %1</translation>
    </message>
    <message>
        <source>%1 day(s)</source>
        <translation>%1 Tag(e)</translation>
    </message>
    <message>
        <source>%1 week(s)</source>
        <translation>%1 Woche(n)</translation>
    </message>
    <message>
        <source>%1 month(s)</source>
        <translation>%1 Monat(e)</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(keine)</translation>
    </message>
    <message>
        <source>One backup daily, for the last %1 day(s)</source>
        <translation>Eine Sicherung täglich, für die letzten %1 Tag(e)</translation>
    </message>
    <message>
        <source>One backup monthly on the %2, for the last %1 month(s)</source>
        <translation>Eine Sicherung monatlich am %2, für die letzten %1 Monat(e)</translation>
    </message>
    <message>
        <source>One backup weekly every %2, for the last %1 week(s)</source>
        <translation>Eine Sicherung wöchentlich jeden %2, für die letzten %1 Woche(n)</translation>
    </message>
    <message>
        <source>Keep nothing (WARNING)</source>
        <translation>Nichts behalten (WARNUNG)</translation>
    </message>
    <message>
        <source>Keep %1</source>
        <translation>Behalten: %1</translation>
    </message>
    <message>
        <source>Keep (%1 rules)</source>
        <translation>Behalten (%1 Regeln)</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Dateien und Ordner</translation>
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
        <translation>Programmausgabe</translation>
    </message>
    <message>
        <source>Windows Server System State</source>
        <translation>Windows Server-Systemstatus</translation>
    </message>
    <message>
        <source>Windows System Backup</source>
        <translation>Windows-Systemsicherung</translation>
    </message>
    <message>
        <source>Application-Aware Writer</source>
        <translation>Anwendungsbezogener Writer</translation>
    </message>
    <message>
        <source>Microsoft Hyper-V</source>
        <translation>Microsoft Hyper-V</translation>
    </message>
    <message>
        <source>Disk Image</source>
        <translation>Festplattenabbild</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>Noch nicht gespeichert</translation>
    </message>
    <message>
        <source>Your changes are not on the server yet: they are sent when it answers again.</source>
        <translation>Ihre Änderungen sind noch nicht auf dem Server: Sie werden gesendet, sobald er wieder antwortet.</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Ausführen</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Vorher</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Nachher</translation>
    </message>
</context>
<context>
    <name>PrePostCommandEditorDialog</name>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Run at:</source>
        <translation>Ausführen:</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>Vor der Aufgabe</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>Nach der Aufgabe</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Befehl:</translation>
    </message>
</context>
<context>
    <name>BackupJobAdvancedOptionsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Überspringen, wenn bereits aktiv</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Diese geplante Sicherung überspringen, wenn für dasselbe geschützte Element und denselben Speichertresor bereits eine Sicherung läuft.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Abbrechen, wenn noch aktiv nach:</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Stunden</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>Geschwindigkeit des Speichertresors begrenzen:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Sicherung auf 1 Datenträger-Thread begrenzen</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Temporäre Dateien statt RAM bevorzugen (langsamer)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Sicherung ohne Dateien als erfolgreich werten</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Zeitplan</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Stündlich</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Täglich</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wöchentlich</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Monatlich</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Einmalig</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodisch</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Minuten nach der vollen Stunde:</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Stunde:</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>Wochentag:</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>So</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mi</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Fr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sa</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>Tag des Monats:</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Datum (einmalig):</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Häufigkeit:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Versatz:</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> Minute(n)</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Nächste</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Geschütztes Element:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Speichertresor:</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Auch ausführen:</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>Beim Start des PCs</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>Beim Start des PCs, wenn die letzte Sicherung verpasst wurde</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Zeitplan</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Aufbewahrungsbereich</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Bereich</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>Letzte [...] Sicherungen</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Alle Sicherungen der letzten [...]</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Alle Sicherungen nach einem bestimmten Datum</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Eine Sicherung pro Tag, für die letzten [...] Tage</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Eine Sicherung pro Woche, für die letzten [...] Wochen</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Eine Sicherung pro Monat, für die letzten [...] Monate</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Sicherungen:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Tage:</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Wochen:</translation>
    </message>
    <message>
        <source>every</source>
        <translation>jeden</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Monate:</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>am Tag</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Sonntag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Montag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dienstag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mittwoch</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donnerstag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Freitag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samstag</translation>
    </message>
    <message>
        <source>Choose at least one day, week or month.</source>
        <translation>Wählen Sie mindestens einen Tag, eine Woche oder einen Monat.</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Aufbewahrungsrichtlinie</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Aufbewahrung</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Alle Sicherungen für immer behalten</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Nur behalten...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Bereich</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>The server did not accept this user name and password.</source>
        <translation>Der Server hat diesen Benutzernamen und dieses Passwort nicht angenommen.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Only an administrator of this computer can sign it in to another account.</source>
        <translation>Nur ein Administrator dieses Computers kann ihn bei einem anderen Konto anmelden.</translation>
    </message>
    <message>
        <source>Too many wrong passwords were tried from your account on this computer. Please try again in a few minutes.</source>
        <translation>Von Ihrem Konto auf diesem Computer wurden zu viele falsche Passwörter versucht. Bitte versuchen Sie es in einigen Minuten erneut.</translation>
    </message>
    <message>
        <source>Since the update, each account of this computer chooses automatic unlocking for itself. To unlock automatically again, sign in and turn it on in your account settings.</source>
        <translation>Seit dem Update wählt jedes Konto dieses Computers das automatische Entsperren für sich selbst. Um wieder automatisch zu entsperren, melden Sie sich an und schalten Sie es in Ihren Kontoeinstellungen ein.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registrieren</translation>
    </message>
    <message>
        <source>&amp;Sign in</source>
        <translation>&amp;Anmelden</translation>
    </message>
    <message>
        <source>&amp;Signing in...</source>
        <translation>&amp;Anmeldung läuft...</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Erweiterte Optionen anzeigen</translation>
    </message>
    <message>
        <source>Couldn't log in.</source>
        <translation>Anmeldung fehlgeschlagen.</translation>
    </message>
    <message>
        <source>This computer was signed out. Sign in again to go on backing it up.</source>
        <translation>Dieser Computer wurde abgemeldet. Melden Sie sich erneut an, um ihn weiter zu sichern.</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Angemeldet als %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Nicht angemeldet</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Oberfläche anzeigen...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Your changes wait to be sent to the server.</source>
        <translation>Ihre Änderungen warten darauf, an den Server gesendet zu werden.</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Wird gestartet...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Element %2 (%3) von %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 Fehler</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Element %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Wird abgebrochen...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>In Arbeit...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Fehlgeschlagen (Exitcode %1)</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>1 Fehler</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>%1 Fehler</translation>
    </message>
    <message>
        <source>Sent %1, Received %2</source>
        <translation>Gesendet %1, empfangen %2</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Backup</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>Protected Items</source>
        <translation>Geschützte Elemente</translation>
    </message>
    <message>
        <source>Add Protected Item</source>
        <translation>Geschütztes Element hinzufügen</translation>
    </message>
    <message>
        <source>Storage Vaults</source>
        <translation>Speichertresore</translation>
    </message>
    <message>
        <source>Add Storage Vault</source>
        <translation>Speichertresor hinzufügen</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Geräte</translation>
    </message>
    <message>
        <source>Account...</source>
        <translation>Konto...</translation>
    </message>
    <message>
        <source>Change account settings</source>
        <translation>Kontoeinstellungen ändern</translation>
    </message>
    <message>
        <source>Scan for other installed products</source>
        <translation>Nach anderen installierten Produkten suchen</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Version %1 "%2"</source>
        <translation>Version %1 „%2“</translation>
    </message>
    <message>
        <source>Saving changes...</source>
        <translation>Änderungen werden gespeichert...</translation>
    </message>
    <message>
        <source>Refreshing details...</source>
        <translation>Details werden aktualisiert...</translation>
    </message>
    <message>
        <source>Couldn't save changes.</source>
        <translation>Änderungen konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Not yet run</source>
        <translation>Noch nicht ausgeführt</translation>
    </message>
    <message>
        <source>No schedule</source>
        <translation>Kein Zeitplan</translation>
    </message>
    <message>
        <source>Next %1</source>
        <translation>Nächste %1</translation>
    </message>
    <message>
        <source>Uninitialized</source>
        <translation>Nicht initialisiert</translation>
    </message>
    <message>
        <source>Storing %1 / %2</source>
        <translation>Speichert %1 / %2</translation>
    </message>
    <message>
        <source>Storing %1</source>
        <translation>Speichert %1</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>Protecting %1</source>
        <translation>Schützt %1</translation>
    </message>
    <message>
        <source>Your changes are kept on this computer. Retry now, or they are sent with the next save.</source>
        <translation>Ihre Änderungen bleiben auf diesem Computer erhalten. Versuchen Sie es jetzt erneut, oder sie werden beim nächsten Speichern gesendet.</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Vorgang</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the Protected Item "%1"?</source>
        <translation>Möchten Sie das geschützte Element "%1" wirklich entfernen?</translation>
    </message>
    <message>
        <source>Backup Options</source>
        <translation>Sicherungsoptionen</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the storage vault "%1"?</source>
        <translation>Möchten Sie den Speichertresor "%1" wirklich entfernen?</translation>
    </message>
    <message>
        <source>Removing a storage vault will make it impossible to restore data!</source>
        <translation>Nach dem Entfernen eines Speichertresors können seine Daten nicht mehr wiederhergestellt werden!</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Es sind keine Speichertresore für die Wiederherstellung verfügbar.</translation>
    </message>
    <message>
        <source>The help site has opened in your web browser.</source>
        <translation>Die Hilfeseite wurde in Ihrem Webbrowser geöffnet.</translation>
    </message>
    <message>
        <source>Some of your changes were not saved.</source>
        <translation>Einige Ihrer Änderungen wurden nicht gespeichert.</translation>
    </message>
    <message>
        <source>These settings were changed elsewhere while you edited them. The other change was kept:</source>
        <translation>Diese Einstellungen wurden an anderer Stelle geändert, während Sie sie bearbeitet haben. Die andere Änderung wurde beibehalten:</translation>
    </message>
    <message>
        <source>Refreshing...</source>
        <translation>Wird aktualisiert...</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Importieren...</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Apply retention rules now</source>
        <translation>Aufbewahrungsregeln jetzt anwenden</translation>
    </message>
    <message>
        <source>Backup...</source>
        <translation>Sichern...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Löschen...</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Bearbeiten...</translation>
    </message>
    <message>
        <source>Export configuration</source>
        <translation>Konfiguration exportieren</translation>
    </message>
    <message>
        <source>Rebuild indexes</source>
        <translation>Indizes neu aufbauen</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>Wiederherstellen...</translation>
    </message>
</context>
<context>
    <name>DashboardFrame</name>
    <message>
        <source>Quota</source>
        <translation>Kontingent</translation>
    </message>
    <message>
        <source>News</source>
        <translation>Neuigkeiten</translation>
    </message>
    <message>
        <source>Couldn't load news</source>
        <translation>Neuigkeiten konnten nicht geladen werden</translation>
    </message>
    <message>
        <source>Want to protect more data?</source>
        <translation>Möchten Sie weitere Daten schützen?</translation>
    </message>
    <message>
        <source>Add a new Protected Item</source>
        <translation>Neues geschütztes Element hinzufügen</translation>
    </message>
    <message>
        <source>Protecting %1 of %2 allowed</source>
        <translation>Schützt %1 von %2 erlaubten</translation>
    </message>
    <message>
        <source>Protecting %1 devices of %2 allowed</source>
        <translation>Schützt %1 von %2 erlaubten Geräten</translation>
    </message>
    <message>
        <source>Storing %1 of %2 allowed</source>
        <translation>Speichert %1 von %2 erlaubten</translation>
    </message>
    <message>
        <source>You have no Protected Items!
Get started by adding one</source>
        <translation>Sie haben keine geschützten Elemente!
Fügen Sie zuerst eines hinzu</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Übersicht</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Geschütztes Element</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Elemente</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Zeitplan</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Aufbewahrung</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Speichertresor</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Richtlinie</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Auf Standard zurücksetzen</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Bearbeiten...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>Eigene Aufbewahrungsrichtlinien ersetzen die Standardrichtlinie des Speichertresors.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>Dieses geschützte Element konnte nicht geladen werden.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Unbekannter Typ des geschützten Elements '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(Standard)</translation>
    </message>
</context>
<context>
    <name>FileEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Optionen:</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Dateisystem-Snapshot erstellen</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Unveränderte Dateien immer neu prüfen</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Ich bestätige, dass die EFS-Schlüssel exportiert sind</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Elemente auswählen...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Einzelne Datei hinzufügen...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Ausschließen...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Einzelnen Ordner hinzufügen...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Bei Netzwerkfreigabe anmelden</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Einschließen</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Ausschließen</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>Ausschluss (regulärer Ausdruck)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Netzwerk-Anmeldedaten</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Bei %1 als Benutzer '%2' anmelden</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Auswählen...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Zu sichernde Dateien und Ordner auswählen:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>UNC-Pfad durchsuchen</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Versteckte Dateien anzeigen</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Größe wird berechnet...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>Ungefähr %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>Unter %1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Pfad eingeben:</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Netzwerk</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Netzwerkfreigabe:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Zurücksetzen</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Ausschließen</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Ausschließen...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Regulärer Ausdruck</translation>
    </message>
    <message>
        <source>Enter a path or a pattern to exclude.</source>
        <translation>Geben Sie einen Pfad oder ein Muster zum Ausschließen ein.</translation>
    </message>
    <message>
        <source>e.g.
- single-file.doc
- path/to/a/single-file.doc
- .cache
- /var/tmp
- *.avi
- download.r[0-9][0-9]</source>
        <translation>z. B.
- einzelne-datei.doc
- pfad/zu/einzelne-datei.doc
- .cache
- /var/tmp
- *.avi
- download.r[0-9][0-9]</translation>
    </message>
</context>
<context>
    <name>StdoutEngineFrame</name>
    <message>
        <source>Command:</source>
        <translation>Befehl:</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>Arbeitsverzeichnis:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Speichern unter:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(Standard)</translation>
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
        <translation>Spool-Volume:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Standard (C:\)</translation>
    </message>
</context>
<context>
    <name>WindowsSystemEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>Spool-Volume:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Standard (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Volume hinzufügen...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Alle kritischen Volumes hinzufügen</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Volume %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Volume eingeben:</translation>
    </message>
</context>
<context>
    <name>ISourceEngine</name>
    <message>
        <source>All databases are already selected for backup.
        To select a single database, first remove the "All database items" entry.</source>
        <translation>Alle Datenbanken sind bereits für die Sicherung ausgewählt.
        Um eine einzelne Datenbank auszuwählen, entfernen Sie zuerst den Eintrag "Alle Datenbankelemente".</translation>
    </message>
    <message>
        <source>Enter a single database table name:</source>
        <translation>Name einer einzelnen Datenbanktabelle eingeben:</translation>
    </message>
    <message>
        <source>All databases are already selected for backup.
To select a single database, first remove the "All database items" entry.</source>
        <translation>Alle Datenbanken sind bereits für die Sicherung ausgewählt.
Um eine einzelne Datenbank auszuwählen, entfernen Sie zuerst den Eintrag "Alle Datenbankelemente".</translation>
    </message>
</context>
<context>
    <name>MySQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Choose databases...</source>
        <translation>Datenbanken auswählen...</translation>
    </message>
    <message>
        <source>Choose databases</source>
        <translation>Datenbanken auswählen</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Alle Datenbankelemente hinzufügen</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Einzelnes Element nach Name hinzufügen...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Einschließen</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Ausschließen</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Alle Datenbankelemente</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Datenbank '%1'</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Anmeldung</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Host:</translation>
    </message>
    <message>
        <source>localhost</source>
        <translation>localhost</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Isolation:</source>
        <translation>Isolation:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Transaction (InnoDB)</source>
        <translation>Transaktion (InnoDB)</translation>
    </message>
    <message>
        <source>Lock tables (InnoDB, MyISAM)</source>
        <translation>Tabellen sperren (InnoDB, MyISAM)</translation>
    </message>
    <message>
        <source>No isolation</source>
        <translation>Keine Isolation</translation>
    </message>
    <message>
        <source>Custom mysqldump path:</source>
        <translation>Eigener mysqldump-Pfad:</translation>
    </message>
    <message>
        <source>Extra parameters:</source>
        <translation>Zusätzliche Parameter:</translation>
    </message>
    <message>
        <source>Spool to disk</source>
        <translation>Auf Datenträger zwischenspeichern</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>A warning occurred while loading this MySQL backup.</source>
        <translation>Beim Laden dieser MySQL-Sicherung ist eine Warnung aufgetreten.</translation>
    </message>
    <message>
        <source>Unknown MySQL isolation mode: %1</source>
        <translation>Unbekannter MySQL-Isolationsmodus: %1</translation>
    </message>
    <message>
        <source>Select a custom mysqldump binary...</source>
        <translation>Eigenes mysqldump-Programm auswählen...</translation>
    </message>
</context>
<context>
    <name>MSSQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Tabellen auswählen...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Alle Datenbankelemente hinzufügen</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Einzelnes Element nach Name hinzufügen...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Einschließen</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Ausschließen</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Alle Datenbankelemente</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Datenbank '%1'</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Instance name</source>
        <translation>Instanzname</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Anmeldung:</translation>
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
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Backup type:</source>
        <translation>Sicherungstyp:</translation>
    </message>
    <message>
        <source>Full (copy only)</source>
        <translation>Vollständig (nur Kopie)</translation>
    </message>
    <message>
        <source>Full (base image)</source>
        <translation>Vollständig (Basisabbild)</translation>
    </message>
    <message>
        <source>Differential increment</source>
        <translation>Differenzielle Sicherung</translation>
    </message>
    <message>
        <source>Log (truncating)</source>
        <translation>Protokoll (kürzend)</translation>
    </message>
    <message>
        <source>Log (no truncation)</source>
        <translation>Protokoll (ohne Kürzen)</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Tabellen auswählen...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Alle Datenbankelemente hinzufügen</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Einzelnes Element nach Name hinzufügen...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Einschließen</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Ausschließen</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Alle Datenbankelemente</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Datenbank '%1'</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>EDB and logs, truncate ("FULL")</source>
        <translation>EDB und Protokolle, kürzen ("FULL")</translation>
    </message>
    <message>
        <source>EDB and logs, no truncate ("COPY")</source>
        <translation>EDB und Protokolle, nicht kürzen ("COPY")</translation>
    </message>
    <message>
        <source>Logs only, truncate ("INCREMENTAL")</source>
        <translation>Nur Protokolle, kürzen ("INCREMENTAL")</translation>
    </message>
    <message>
        <source>Logs only, no truncate ("DIFFERENTIAL")</source>
        <translation>Nur Protokolle, nicht kürzen ("DIFFERENTIAL")</translation>
    </message>
    <message>
        <source>A warning occurred while loading this Exchange backup.</source>
        <translation>Beim Laden dieser Exchange-Sicherung ist eine Warnung aufgetreten.</translation>
    </message>
    <message>
        <source>Unrecognized Exchange backup type '%1', assuming 'FULL'</source>
        <translation>Unbekannter Exchange-Sicherungstyp '%1', 'FULL' wird angenommen</translation>
    </message>
</context>
<context>
    <name>HyperVEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>Virtual Machine</source>
        <translation>Virtueller Computer</translation>
    </message>
    <message>
        <source>Choose VMs...</source>
        <translation>VMs auswählen...</translation>
    </message>
    <message>
        <source>Exclude file...</source>
        <translation>Datei ausschließen...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Einschließen</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Ausschließen</translation>
    </message>
    <message>
        <source>All VMs</source>
        <translation>Alle VMs</translation>
    </message>
    <message>
        <source>VM '%1'</source>
        <translation>VM '%1'</translation>
    </message>
    <message>
        <source>Select file...</source>
        <translation>Datei auswählen...</translation>
    </message>
</context>
<context>
    <name>SQLBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Element</translation>
    </message>
    <message>
        <source>Select %1 to back up...</source>
        <translation>%1 für die Sicherung auswählen...</translation>
    </message>
    <message>
        <source>Failed to browse %1.</source>
        <translation>%1 konnten nicht durchsucht werden.</translation>
    </message>
</context>
<context>
    <name>MSSQLBrowserDialog</name>
    <message>
        <source>Microsoft SQL Server databases</source>
        <translation>Microsoft SQL Server-Datenbanken</translation>
    </message>
</context>
<context>
    <name>MySQLBrowserDialog</name>
    <message>
        <source>MySQL databases</source>
        <translation>MySQL-Datenbanken</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBBrowserDialog</name>
    <message>
        <source>Exchange Organization</source>
        <translation>Exchange-Organisation</translation>
    </message>
    <message>
        <source>Microsoft Exchange databases</source>
        <translation>Microsoft Exchange-Datenbanken</translation>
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
        <translation>Hyper-V-VMs</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineProps</name>
    <message>
        <source>Unknown (%1)</source>
        <translation>Unbekannt (%1)</translation>
    </message>
    <message>
        <source>Malformed property '%1', skipping</source>
        <translation>Fehlerhafte Eigenschaft '%1', wird übersprungen</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>VSS Writer</source>
        <translation>VSS-Writer</translation>
    </message>
    <message>
        <source>Component</source>
        <translation>Komponente</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>VSS Full</source>
        <translation>VSS vollständig</translation>
    </message>
    <message>
        <source>VSS Copy</source>
        <translation>VSS Kopie</translation>
    </message>
    <message>
        <source>VSS Incremental</source>
        <translation>VSS inkrementell</translation>
    </message>
    <message>
        <source>VSS Differential</source>
        <translation>VSS differenziell</translation>
    </message>
    <message>
        <source>VSS Log</source>
        <translation>VSS Protokoll</translation>
    </message>
    <message>
        <source>VSS Other</source>
        <translation>VSS sonstige</translation>
    </message>
    <message>
        <source>A warning occurred while loading this backup.</source>
        <translation>Beim Laden dieser Sicherung ist eine Warnung aufgetreten.</translation>
    </message>
    <message>
        <source>All writer components</source>
        <translation>Alle Writer-Komponenten</translation>
    </message>
</context>
<context>
    <name>VSSComponentBrowser</name>
    <message>
        <source>VSS Writer components</source>
        <translation>VSS-Writer-Komponenten</translation>
    </message>
    <message>
        <source>Select VSS Writer components for backup...</source>
        <translation>VSS-Writer-Komponenten für die Sicherung auswählen...</translation>
    </message>
    <message>
        <source>Failed to browse VSS components.</source>
        <translation>VSS-Komponenten konnten nicht durchsucht werden.</translation>
    </message>
</context>
<context>
    <name>SourceEditorFirstCreationWizard</name>
    <message>
        <source>New Protected Item</source>
        <translation>Neues geschütztes Element</translation>
    </message>
    <message>
        <source>Configure settings for the new Protected Item</source>
        <translation>Einstellungen für das neue geschützte Element festlegen</translation>
    </message>
    <message>
        <source>Select items to be backed up</source>
        <translation>Zu sichernde Elemente auswählen</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <source>Add commands to run before or after the backup job</source>
        <translation>Befehle vor oder nach der Sicherung ausführen</translation>
    </message>
    <message>
        <source>Schedules</source>
        <translation>Zeitpläne</translation>
    </message>
    <message>
        <source>Choose when the backup job should run</source>
        <translation>Festlegen, wann die Sicherung läuft</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Aufbewahrung</translation>
    </message>
    <message>
        <source>Configure how many older backup snapshots to keep</source>
        <translation>Festlegen, wie viele ältere Sicherungsstände aufbewahrt werden</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Fertigstellen</translation>
    </message>
    <message>
        <source>Process completed</source>
        <translation>Vorgang abgeschlossen</translation>
    </message>
    <message>
        <source>You have completed setting up the new Protected Item.</source>
        <translation>Das neue geschützte Element ist eingerichtet.</translation>
    </message>
    <message>
        <source>Default (no extra commands)</source>
        <translation>Standard (keine zusätzlichen Befehle)</translation>
    </message>
    <message>
        <source>Run a backup now</source>
        <translation>Jetzt sichern</translation>
    </message>
</context>
<context>
    <name>WinDiskEngineFrame</name>
    <message>
        <source>Disk</source>
        <translation>Datenträger</translation>
    </message>
    <message>
        <source>Data Size</source>
        <translation>Datenmenge</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Gesamtgröße</translation>
    </message>
    <message>
        <source>Forensic mode</source>
        <translation>Forensischer Modus</translation>
    </message>
    <message>
        <source>All disks (%1)</source>
        <translation>Alle Datenträger (%1)</translation>
    </message>
    <message>
        <source>Unlabelled partition</source>
        <translation>Partition ohne Namen</translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation>%1-Volume</translation>
    </message>
    <message>
        <source>Failed to browse local disks</source>
        <translation>Lokale Datenträger konnten nicht gelesen werden</translation>
    </message>
    <message>
        <source>Protected Item using unsupported setting or feature</source>
        <translation>Geschütztes Element mit nicht unterstützter Einstellung</translation>
    </message>
    <message>
        <source>Missing selected disk</source>
        <translation>Ausgewählter Datenträger fehlt</translation>
    </message>
    <message>
        <source>Missing excluded disk</source>
        <translation>Ausgeschlossener Datenträger fehlt</translation>
    </message>
    <message>
        <source>Missing selected partition</source>
        <translation>Ausgewählte Partition fehlt</translation>
    </message>
    <message>
        <source>Missing excluded partition</source>
        <translation>Ausgeschlossene Partition fehlt</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
</context>
<context>
    <name>SSHTunnelDialog</name>
    <message>
        <source>SSH Tunnel</source>
        <translation>SSH-Tunnel</translation>
    </message>
    <message>
        <source>SSH Server:</source>
        <translation>SSH-Server:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Authentifizierung:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Privater Schlüssel</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Privater Schlüssel:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Überprüfung:</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Eigener Pfad zur known_hosts-Datei...</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Jeden Hostschlüssel zulassen</translation>
    </message>
    <message>
        <source>Native (~/.ssh/known_hosts and the system's known_hosts file)</source>
        <translation>Systemeigen (~/.ssh/known_hosts und die known_hosts-Datei des Systems)</translation>
    </message>
    <message>
        <source>Select a custom path to known_hosts file...</source>
        <translation>Eigenen Pfad zur known_hosts-Datei auswählen...</translation>
    </message>
    <message>
        <source>hostname:22</source>
        <translation>Hostname:22</translation>
    </message>
</context>
<context>
    <name>AddReplicaMemberDialog</name>
    <message>
        <source>MongoDB Replica Set Member</source>
        <translation>Mitglied des MongoDB-Replikatsatzes</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresse:</translation>
    </message>
</context>
<context>
    <name>MongoDBBrowserDialog</name>
    <message>
        <source>MongoDB databases</source>
        <translation>MongoDB-Datenbanken</translation>
    </message>
</context>
<context>
    <name>MongoDBEngineFrame</name>
    <message>
        <source>Authentication</source>
        <translation>Authentifizierung</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Authentication Database:</source>
        <translation>Authentifizierungsdatenbank:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Direct Connection</source>
        <translation>Direkte Verbindung</translation>
    </message>
    <message>
        <source>SSH Tunnel</source>
        <translation>SSH-Tunnel</translation>
    </message>
    <message>
        <source>Replica Set</source>
        <translation>Replikatsatz</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Members:</source>
        <translation>Mitglieder:</translation>
    </message>
    <message>
        <source>Use SSL protocol</source>
        <translation>SSL-Protokoll verwenden</translation>
    </message>
    <message>
        <source>Allow self-signed certificate</source>
        <translation>Selbstsigniertes Zertifikat zulassen</translation>
    </message>
    <message>
        <source>Allow invalid hostnames</source>
        <translation>Ungültige Hostnamen zulassen</translation>
    </message>
    <message>
        <source>The stored connection settings could not be read. They are kept as stored unless you change the connection here.</source>
        <translation>Die gespeicherten Verbindungseinstellungen konnten nicht gelesen werden. Sie bleiben unverändert, solange Sie die Verbindung hier nicht ändern.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formular</translation>
    </message>
    <message>
        <source>CA file path:</source>
        <translation>Pfad der CA-Datei:</translation>
    </message>
    <message>
        <source>Client certificate path:</source>
        <translation>Pfad des Client-Zertifikats:</translation>
    </message>
    <message>
        <source>Client key password:</source>
        <translation>Passwort des Client-Schlüssels:</translation>
    </message>
    <message>
        <source>Custom mongo shell path:</source>
        <translation>Eigener Pfad zur mongo-Shell:</translation>
    </message>
    <message>
        <source>Custom mongodump path:</source>
        <translation>Eigener Pfad zu mongodump:</translation>
    </message>
    <message>
        <source>Local address:</source>
        <translation>Lokale Adresse:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Nächstgelegen</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Optional</translation>
    </message>
    <message>
        <source>Primary</source>
        <translation>Primär</translation>
    </message>
    <message>
        <source>Primary Preferred</source>
        <translation>Primär bevorzugt</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Zufällig</translation>
    </message>
    <message>
        <source>Read Preference:</source>
        <translation>Lesepräferenz:</translation>
    </message>
    <message>
        <source>Remote address:</source>
        <translation>Entfernte Adresse:</translation>
    </message>
    <message>
        <source>SSH Tunnel...</source>
        <translation>SSH-Tunnel...</translation>
    </message>
    <message>
        <source>SSH Tunnel:</source>
        <translation>SSH-Tunnel:</translation>
    </message>
    <message>
        <source>SSL</source>
        <translation>SSL</translation>
    </message>
    <message>
        <source>Secondary</source>
        <translation>Sekundär</translation>
    </message>
    <message>
        <source>Secondary Preferred</source>
        <translation>Sekundär bevorzugt</translation>
    </message>
    <message>
        <source>Select a .pem file that contains both the TLS/SSL certificate and key.</source>
        <translation>Wählen Sie eine .pem-Datei, die sowohl das TLS/SSL-Zertifikat als auch den Schlüssel enthält.</translation>
    </message>
    <message>
        <source>Select a Certificate Authority file...</source>
        <translation>CA-Datei auswählen...</translation>
    </message>
    <message>
        <source>Select a custom mongo shell binary...</source>
        <translation>Eigenes mongo-Shell-Programm auswählen...</translation>
    </message>
    <message>
        <source>Select a custom mongodump binary...</source>
        <translation>Eigenes mongodump-Programm auswählen...</translation>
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
        <translation>Speichertresor hinzufügen</translation>
    </message>
    <message>
        <source>Request a new Storage Vault from your storage provider:</source>
        <translation>Neuen Speichertresor bei Ihrem Speicheranbieter anfordern:</translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation>Benutzerdefiniert...</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>Couldn't load Storage Vaults from the server.</source>
        <translation>Speichertresore konnten nicht vom Server geladen werden.</translation>
    </message>
    <message>
        <source>Invalid response from the server.</source>
        <translation>Ungültige Antwort vom Server.</translation>
    </message>
    <message>
        <source>Failed to add Storage Vault.</source>
        <translation>Speichertresor konnte nicht hinzugefügt werden.</translation>
    </message>
    <message>
        <source>Failed to refresh Storage Vaults.</source>
        <translation>Speichertresore konnten nicht aktualisiert werden.</translation>
    </message>
</context>
<context>
    <name>B2BucketBrowserDialog</name>
    <message>
        <source>Couldn't retrieve list of buckets.</source>
        <translation>Bucket-Liste konnte nicht abgerufen werden.</translation>
    </message>
    <message>
        <source>Couldn't create bucket.</source>
        <translation>Bucket konnte nicht erstellt werden.</translation>
    </message>
</context>
<context>
    <name>CloudBucketBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Add new...</source>
        <translation>Neu hinzufügen...</translation>
    </message>
    <message>
        <source>Bucket</source>
        <translation>Bucket</translation>
    </message>
    <message>
        <source>Enter new bucket name:</source>
        <translation>Name des neuen Buckets:</translation>
    </message>
</context>
<context>
    <name>DestinationEditorDialog</name>
    <message>
        <source>Storage Vault</source>
        <translation>Speichertresor</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Speicher</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>Verschlüsselung</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Retention:</source>
        <translation>Aufbewahrung:</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Ändern...</translation>
    </message>
    <message>
        <source>Unauthorized to make changes.</source>
        <translation>Keine Berechtigung für Änderungen.</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktiviert</translation>
    </message>
    <message>
        <source>Retention policy applies individually for each Protected Item backed up inside this Storage Vault. Retention policies may be overridden for each Protected Item.</source>
        <translation>Die Aufbewahrungsrichtlinie gilt einzeln für jedes geschützte Element, das in diesem Speichertresor gesichert wird. Sie kann für jedes geschützte Element überschrieben werden.</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Komprimierung:</translation>
    </message>
    <message>
        <source>Deduplication:</source>
        <translation>Deduplizierung:</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>Verschlüsselung:</translation>
    </message>
    <message>
        <source>Initialized:</source>
        <translation>Initialisiert:</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>Schlüssel:</translation>
    </message>
</context>
<context>
    <name>DestinationLocationDialog</name>
    <message>
        <source>Storage Location</source>
        <translation>Speicherstandort</translation>
    </message>
</context>
<context>
    <name>DestinationLocationFrame</name>
    <message>
        <source>Spanned</source>
        <translation>Verteilt</translation>
    </message>
    <message>
        <source>Are you sure you want to continue?</source>
        <translation>Möchten Sie wirklich fortfahren?</translation>
    </message>
    <message>
        <source>Local Path</source>
        <translation>Lokaler Pfad</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Pfad:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Network share authentication</source>
        <translation>Anmeldung an der Netzwerkfreigabe</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>If the bucket does not exist, it will be automatically created in the "US East (N. Virginia)" region.</source>
        <translation>Wenn der Bucket nicht existiert, wird er automatisch in der Region "US East (N. Virginia)" angelegt.</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>Hostname:</translation>
    </message>
    <message>
        <source>Bucket ID:</source>
        <translation>Bucket-ID:</translation>
    </message>
    <message>
        <source>Bucket Key:</source>
        <translation>Bucket-Schlüssel:</translation>
    </message>
    <message>
        <source>Access key:</source>
        <translation>Zugriffsschlüssel:</translation>
    </message>
    <message>
        <source>Secret key:</source>
        <translation>Geheimer Schlüssel:</translation>
    </message>
    <message>
        <source>Bucket:</source>
        <translation>Bucket:</translation>
    </message>
    <message>
        <source>Subdirectory:</source>
        <translation>Unterordner:</translation>
    </message>
    <message>
        <source>Region:</source>
        <translation>Region:</translation>
    </message>
    <message>
        <source>Use V2 signing</source>
        <translation>V2-Signatur verwenden</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/config file)</source>
        <translation>Nativ (externe Datei ~/.ssh/config)</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Privater Schlüssel</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/known_hosts file)</source>
        <translation>Nativ (externe Datei ~/.ssh/known_hosts)</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Jeden Hostschlüssel zulassen</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Eigener Pfad zur known_hosts-Datei...</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresse:</translation>
    </message>
    <message>
        <source>Remote path:</source>
        <translation>Entfernter Pfad:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Authentifizierung:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Privater Schlüssel:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Überprüfung:</translation>
    </message>
    <message>
        <source>Plaintext</source>
        <translation>Unverschlüsselt</translation>
    </message>
    <message>
        <source>Implicit FTPS</source>
        <translation>Implizites FTPS</translation>
    </message>
    <message>
        <source>Explicit FTPS</source>
        <translation>Explizites FTPS</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>Sicherheit:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Ordner:</translation>
    </message>
    <message>
        <source>Store in default home directory</source>
        <translation>Im Standard-Basisordner speichern</translation>
    </message>
    <message>
        <source>Custom directory</source>
        <translation>Eigener Ordner</translation>
    </message>
    <message>
        <source>Connections:</source>
        <translation>Verbindungen:</translation>
    </message>
    <message>
        <source>Accept invalid SSL certificate from the FTP server</source>
        <translation>Ungültiges SSL-Zertifikat des FTP-Servers akzeptieren</translation>
    </message>
    <message>
        <source>Default (none)</source>
        <translation>Standard (keiner)</translation>
    </message>
    <message>
        <source>Realm address:</source>
        <translation>Bereichsadresse:</translation>
    </message>
    <message>
        <source>Account name:</source>
        <translation>Kontoname:</translation>
    </message>
    <message>
        <source>Account key:</source>
        <translation>Kontoschlüssel:</translation>
    </message>
    <message>
        <source>Container:</source>
        <translation>Container:</translation>
    </message>
    <message>
        <source>The container will be automatically created if it does not exist.</source>
        <translation>Der Container wird automatisch angelegt, wenn er nicht existiert.</translation>
    </message>
    <message>
        <source>Key ID:</source>
        <translation>Schlüssel-ID:</translation>
    </message>
    <message>
        <source>Application key:</source>
        <translation>Anwendungsschlüssel:</translation>
    </message>
    <message>
        <source>Bucket name:</source>
        <translation>Bucket-Name:</translation>
    </message>
    <message>
        <source>Optional settings</source>
        <translation>Optionale Einstellungen</translation>
    </message>
    <message>
        <source>Set to zero to use the default connection limit.</source>
        <translation>Bei null gilt die Standardgrenze für Verbindungen.</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Auth Endpoint:</source>
        <translation>Authentifizierungs-Endpunkt:</translation>
    </message>
    <message>
        <source>API Key:</source>
        <translation>API-Schlüssel:</translation>
    </message>
    <message>
        <source>Domain name:</source>
        <translation>Domänenname:</translation>
    </message>
    <message>
        <source>Tenant name:</source>
        <translation>Mandantenname:</translation>
    </message>
    <message>
        <source>Tenant ID:</source>
        <translation>Mandanten-ID:</translation>
    </message>
    <message>
        <source>Tenant Domain:</source>
        <translation>Mandantendomäne:</translation>
    </message>
    <message>
        <source>Trust ID:</source>
        <translation>Vertrauens-ID:</translation>
    </message>
    <message>
        <source>Container Policy:</source>
        <translation>Container-Richtlinie:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keiner</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Optional</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>If different from user domain</source>
        <translation>Falls abweichend von der Benutzerdomäne</translation>
    </message>
    <message>
        <source>If container does not exist</source>
        <translation>Falls der Container nicht existiert</translation>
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
        <translation>S3-kompatibel</translation>
    </message>
    <message>
        <source>Amazon S3 China (Beijing) Isolated Region</source>
        <translation>Amazon S3 China (Peking), isolierte Region</translation>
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
        <translation>WARNUNG: Wenn Sie einen Zielort aus der verteilten Gruppe entfernen, findet die Anwendung möglicherweise Daten nicht mehr. Stellen Sie beim Entfernen eines Zielorts sicher, dass alle Daten an einen der verbleibenden Zielorte verschoben werden.</translation>
    </message>
    <message>
        <source>Windows network authentication</source>
        <translation>Windows-Netzwerkanmeldung</translation>
    </message>
</context>
<context>
    <name>utilQuarnPolicy</name>
    <message>
        <source>Local Path: [%1]</source>
        <translation>Lokaler Pfad: [%1]</translation>
    </message>
    <message>
        <source>Spanned</source>
        <translation>Verteilt</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Speicher</translation>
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
        <translation>S3-kompatibel</translation>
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
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Delete this snapshot...</source>
        <translation>Diesen Snapshot löschen...</translation>
    </message>
    <message>
        <source>Delete Files...</source>
        <translation>Dateien löschen...</translation>
    </message>
    <message>
        <source>Select a Storage Vault</source>
        <translation>Speichertresor auswählen</translation>
    </message>
    <message>
        <source>This wizard will guide you through the process of restoring your data.</source>
        <translation>Dieser Assistent führt Sie durch die Wiederherstellung Ihrer Daten.</translation>
    </message>
    <message>
        <source>Please select a Storage Vault to restore from:</source>
        <translation>Wählen Sie den Speichertresor, aus dem wiederhergestellt werden soll:</translation>
    </message>
    <message>
        <source>No data is available inside the selected Storage Vault.</source>
        <translation>Im ausgewählten Speichertresor sind keine Daten vorhanden.</translation>
    </message>
    <message>
        <source>Select a Protected Item</source>
        <translation>Geschütztes Element auswählen</translation>
    </message>
    <message>
        <source>Select a Protected Item to restore:</source>
        <translation>Wählen Sie das geschützte Element, das wiederhergestellt werden soll:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Geschütztes Element</translation>
    </message>
    <message>
        <source>Backup date</source>
        <translation>Sicherungsdatum</translation>
    </message>
    <message>
        <source>Show items from other devices</source>
        <translation>Elemente anderer Geräte anzeigen</translation>
    </message>
    <message>
        <source>Show unknown items</source>
        <translation>Unbekannte Elemente anzeigen</translation>
    </message>
    <message>
        <source>Select items</source>
        <translation>Elemente auswählen</translation>
    </message>
    <message>
        <source>All items</source>
        <translation>Alle Elemente</translation>
    </message>
    <message>
        <source>Select items...</source>
        <translation>Elemente auswählen...</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Select an output directory</source>
        <translation>Zielordner auswählen</translation>
    </message>
    <message>
        <source>Restore as:</source>
        <translation>Wiederherstellen als:</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Dateien und Ordner</translation>
    </message>
    <message>
        <source>Download only, do not save</source>
        <translation>Nur herunterladen, nicht speichern</translation>
    </message>
    <message>
        <source>Program Input</source>
        <translation>Programmeingabe</translation>
    </message>
    <message>
        <source>Select an output directory:</source>
        <translation>Zielordner auswählen:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Overwrite existing files</source>
        <translation>Vorhandene Dateien überschreiben</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Befehl:</translation>
    </message>
    <message>
        <source>Process multiple files using:</source>
        <translation>Mehrere Dateien verarbeiten mit:</translation>
    </message>
    <message>
        <source>Multiple commands</source>
        <translation>Mehrere Befehle</translation>
    </message>
    <message>
        <source>Tar stream</source>
        <translation>Tar-Datenstrom</translation>
    </message>
    <message>
        <source>Progress...</source>
        <translation>Fortschritt...</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Es sind keine Speichertresore für die Wiederherstellung verfügbar.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this Storage Vault.</source>
        <translation>Die Liste der Snapshots konnte nicht aus diesem Speichertresor abgerufen werden.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this destination!</source>
        <translation>Die Liste der Snapshots konnte nicht von diesem Ziel abgerufen werden!</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>%1 (Device "%2")</source>
        <translation>%1 (Gerät "%2")</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>Neueste</translation>
    </message>
    <message>
        <source>%1 snapshot(s)</source>
        <translation>%1 Snapshot(s)</translation>
    </message>
    <message>
        <source>Delete backup job</source>
        <translation>Sicherung löschen</translation>
    </message>
    <message>
        <source>Are you sure you want to remove this backup job?
It will no longer be possible to recover data from this job.</source>
        <translation>Möchten Sie diese Sicherung wirklich entfernen?
Die Daten dieser Sicherung können danach nicht mehr wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Dateien löschen</translation>
    </message>
    <message>
        <source>Selected %1 items will be deleted permanently, folders with all their contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Die %1 ausgewählten Elemente werden endgültig gelöscht, Ordner mit ihrem gesamten Inhalt. Möchten Sie fortfahren?
Das Löschen kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>The output folder must be a full path.</source>
        <translation>Der Ausgabeordner muss ein vollständiger Pfad sein.</translation>
    </message>
    <message>
        <source>The selected item will be deleted permanently, a folder with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Das ausgewählte Element wird endgültig gelöscht, ein Ordner mit seinem gesamten Inhalt. Möchten Sie fortfahren?
Das Löschen kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>The selected folder will be deleted permanently, with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Der ausgewählte Ordner wird mit seinem gesamten Inhalt endgültig gelöscht. Möchten Sie fortfahren?
Das Löschen kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>The selected file will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Die ausgewählte Datei wird endgültig gelöscht. Möchten Sie fortfahren?
Das Löschen kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Selected %1 files will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Die %1 ausgewählten Dateien werden endgültig gelöscht. Möchten Sie fortfahren?
Das Löschen kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>deleted item</source>
        <translation>gelöschtes Element</translation>
    </message>
    <message>
        <source>%1 (deleted)</source>
        <translation>%1 (gelöscht)</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SnapshotTreeWidget</name>
    <message>
        <source>Loading...</source>
        <translation>Wird geladen...</translation>
    </message>
    <message>
        <source>Couldn't retrieve file list for this snapshot!</source>
        <translation>Die Dateiliste dieses Snapshots konnte nicht abgerufen werden!</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SearchResult</name>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Restore Selected Files...</source>
        <translation>Ausgewählte Dateien wiederherstellen...</translation>
    </message>
    <message>
        <source>Restore Selected Files</source>
        <translation>Ausgewählte Dateien wiederherstellen</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>enthält</translation>
    </message>
    <message>
        <source>matches regex</source>
        <translation>entspricht regulärem Ausdruck</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>ist gleich</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>File size...</source>
        <translation>Dateigröße...</translation>
    </message>
    <message>
        <source>between</source>
        <translation>zwischen</translation>
    </message>
    <message>
        <source>and</source>
        <translation>und</translation>
    </message>
    <message>
        <source>File modification time...</source>
        <translation>Änderungszeit der Datei...</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Snapshots</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>Dateipfad</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Select a backup to search.</source>
        <translation>Wählen Sie eine Sicherung zum Durchsuchen aus.</translation>
    </message>
    <message>
        <source>Error loading search results.</source>
        <translation>Fehler beim Laden der Suchergebnisse.</translation>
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
        <translation>Einige Ordner konnten nicht durchsucht werden.</translation>
    </message>
    <message>
        <source>The selected files are from different backups. Select files of one backup to restore.</source>
        <translation>Die ausgewählten Dateien stammen aus verschiedenen Sicherungen. Wählen Sie Dateien einer Sicherung zum Wiederherstellen.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::BackupWizard</name>
    <message>
        <source>Backup</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <source>Select a Protected Item to back up</source>
        <translation>Wählen Sie das zu sichernde geschützte Element</translation>
    </message>
    <message>
        <source>Select a Storage Vault to back up to</source>
        <translation>Wählen Sie den Speichertresor, in den gesichert werden soll</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Erweiterte Optionen anzeigen</translation>
    </message>
    <message>
        <source>Couldn't start the backup.</source>
        <translation>Die Sicherung konnte nicht gestartet werden.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::ImportWizard</name>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Import settings from another backup product</source>
        <translation>Einstellungen aus einem anderen Sicherungsprodukt importieren</translation>
    </message>
    <message>
        <source>Couldn't retrieve product list for import.</source>
        <translation>Die Liste der importierbaren Produkte konnte nicht abgerufen werden.</translation>
    </message>
    <message>
        <source>Couldn't find any compatible backup products to import on this device.</source>
        <translation>Auf diesem Gerät wurden keine kompatiblen Sicherungsprodukte zum Importieren gefunden.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserDialog</name>
    <message>
        <source>Logs</source>
        <translation>Protokolle</translation>
    </message>
    <message>
        <source>View log</source>
        <translation>Protokoll anzeigen</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Filter job list</source>
        <translation>Auftragsliste filtern</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Refresh job list</source>
        <translation>Auftragsliste aktualisieren</translation>
    </message>
    <message>
        <source>Any type</source>
        <translation>Alle Typen</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Bereinigung</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Entsperren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Messung</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisierung</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Neuindizierung</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Überprüfung</translation>
    </message>
    <message>
        <source>Any status</source>
        <translation>Alle Status</translation>
    </message>
    <message>
        <source>Any error status</source>
        <translation>Alle Fehlerstatus</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolgreich</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>Läuft (fortgesetzt)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Quota exceeded</source>
        <translation>Kontingent überschritten</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Verpasst</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Abgebrochen</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Aufgegeben</translation>
    </message>
    <message>
        <source>My device</source>
        <translation>Mein Gerät</translation>
    </message>
    <message>
        <source>Any device</source>
        <translation>Alle Geräte</translation>
    </message>
    <message>
        <source>Any Protected Item</source>
        <translation>Alle geschützten Elemente</translation>
    </message>
    <message>
        <source>Any Storage Vault</source>
        <translation>Alle Speichertresore</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserFrame</name>
    <message>
        <source>Frame</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>Failed to retrieve job information.</source>
        <translation>Die Auftragsinformationen konnten nicht abgerufen werden.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserModel</name>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>k. A.</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Geschütztes Element</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Speichertresor</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Gestartet</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Beendet</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>Verzeichnisse</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Hochgeladen</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Heruntergeladen</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
</context>
<context>
    <name>pellory::ProgressBarFrame</name>
    <message>
        <source>Operation</source>
        <translation>Vorgang</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>ETA:</source>
        <translation>Restzeit:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Fortschritt:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Geschwindigkeit:</translation>
    </message>
    <message>
        <source>Transfer:</source>
        <translation>Übertragung:</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Logs...</source>
        <translation>Protokolle...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Wird abgebrochen...</translation>
    </message>
    <message>
        <source>Couldn't cancel.</source>
        <translation>Abbrechen nicht möglich.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDataModel</name>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Meldung</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDialog</name>
    <message>
        <source>Report</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Speichern...</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>In die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Kontoname:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Typ:</translation>
    </message>
    <message>
        <source>Total Size:</source>
        <translation>Gesamtgröße:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Files:</source>
        <translation>Dateien:</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>Gestartet:</translation>
    </message>
    <message>
        <source>Directories:</source>
        <translation>Verzeichnisse:</translation>
    </message>
    <message>
        <source>Stopped:</source>
        <translation>Beendet:</translation>
    </message>
    <message>
        <source>Uploaded:</source>
        <translation>Hochgeladen:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Dauer:</translation>
    </message>
    <message>
        <source>Downloaded:</source>
        <translation>Heruntergeladen:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Geschütztes Element:</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Gerät:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Speichertresor:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Failed to load detail for this job.</source>
        <translation>Die Details dieses Auftrags konnten nicht geladen werden.</translation>
    </message>
    <message>
        <source>Username: %1</source>
        <translation>Benutzername: %1</translation>
    </message>
    <message>
        <source>Type: %1</source>
        <translation>Typ: %1</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Gestartet: %1</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Beendet: %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Dauer: %1</translation>
    </message>
    <message>
        <source>Protected Item: %1</source>
        <translation>Geschütztes Element: %1</translation>
    </message>
    <message>
        <source>Storage Vault: %1</source>
        <translation>Speichertresor: %1</translation>
    </message>
    <message>
        <source>Account Name: %1</source>
        <translation>Kontoname: %1</translation>
    </message>
    <message>
        <source>Total Size: %1</source>
        <translation>Gesamtgröße: %1</translation>
    </message>
    <message>
        <source>Files: %1</source>
        <translation>Dateien: %1</translation>
    </message>
    <message>
        <source>Directories: %1</source>
        <translation>Verzeichnisse: %1</translation>
    </message>
    <message>
        <source>Uploaded: %1</source>
        <translation>Hochgeladen: %1</translation>
    </message>
    <message>
        <source>Downloaded: %1</source>
        <translation>Heruntergeladen: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Gerät: %1</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Version: %1</translation>
    </message>
    <message>
        <source>Could not save the report to %1.</source>
        <translation>Der Bericht konnte nicht unter %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>Save report as...</source>
        <translation>Bericht speichern unter...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>Report copied to clipboard.</source>
        <translation>Bericht in die Zwischenablage kopiert.</translation>
    </message>
    <message>
        <source>This snapshot is no longer in the Storage Vault: files were deleted from it later, and a new snapshot without them took its place, or the whole snapshot was deleted.</source>
        <translation>Dieser Snapshot ist nicht mehr im Speichertresor: Später wurden Dateien daraus gelöscht und ein neuer Snapshot ohne sie trat an seine Stelle, oder der ganze Snapshot wurde gelöscht.</translation>
    </message>
    <message>
        <source>The snapshot that took its place holds the files that were kept.</source>
        <translation>Der Snapshot an seiner Stelle enthält die behaltenen Dateien.</translation>
    </message>
    <message>
        <source>Show Its Files</source>
        <translation>Seine Dateien anzeigen</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation>Rahmen</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Aufgaben</translation>
    </message>
    <message>
        <source>Edit settings</source>
        <translation>Einstellungen bearbeiten</translation>
    </message>
    <message>
        <source>Backup now</source>
        <translation>Jetzt sichern</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
</context>
<context>
    <name>HeldChangesBox</name>
    <message>
        <source>Some of your changes have not been saved to the server yet.</source>
        <translation>Einige Ihrer Änderungen wurden noch nicht auf dem Server gespeichert.</translation>
    </message>
    <message>
        <source>Send them now, keep them on this computer to be sent the next time you sign in to this account on this server, or discard them?</source>
        <translation>Jetzt senden, auf diesem Computer behalten (sie werden bei der nächsten Anmeldung bei diesem Konto auf diesem Server gesendet) oder verwerfen?</translation>
    </message>
    <message>
        <source>They could not be sent.</source>
        <translation>Sie konnten nicht gesendet werden.</translation>
    </message>
    <message>
        <source>Send now</source>
        <translation>Jetzt senden</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerfen</translation>
    </message>
    <message>
        <source>Couldn't keep your changes on this computer.</source>
        <translation>Ihre Änderungen konnten nicht auf diesem Computer behalten werden.</translation>
    </message>
</context>
<context>
    <name>RegisterDeviceDialog</name>
    <message>
        <source>New Device</source>
        <translation>Neues Gerät</translation>
    </message>
    <message>
        <source>This new device must be registered into your backup account.

Enter a name for the new device:</source>
        <translation>Dieses neue Gerät muss in Ihrem Sicherungskonto registriert werden.

Geben Sie einen Namen für das neue Gerät ein:</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Gerätename</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registrieren</translation>
    </message>
</context>
<context>
    <name>UserSettingsDialog</name>
    <message>
        <source>Account</source>
        <translation>Konto</translation>
    </message>
    <message>
        <source>Allow ## to browse file names</source>
        <translation>## das Durchsuchen der Dateinamen erlauben</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Ändern...</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message>
        <source>Receive backup reports</source>
        <translation>Sicherungsberichte erhalten</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>E-Mail-Adresse:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Sprache:</translation>
    </message>
    <message>
        <source>Timezone:</source>
        <translation>Zeitzone:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Benutzername:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Kontoname:</translation>
    </message>
    <message>
        <source>Lock...</source>
        <translation>Sperren...</translation>
    </message>
    <message>
        <source>Allow ## to reset my password</source>
        <translation>## das Zurücksetzen meines Passworts erlauben</translation>
    </message>
    <message>
        <source>Unlock automatically at startup for %1 on this computer</source>
        <translation>Beim Start automatisch entsperren, für %1 auf diesem Computer</translation>
    </message>
    <message>
        <source>Unlock automatically at startup</source>
        <translation>Beim Start automatisch entsperren</translation>
    </message>
    <message>
        <source>Allow %1 to reset my password</source>
        <translation>%1 das Zurücksetzen meines Passworts erlauben</translation>
    </message>
    <message>
        <source>Allow %1 to view file names</source>
        <translation>%1 das Anzeigen der Dateinamen erlauben</translation>
    </message>
    <message>
        <source>Couldn't change whether file names may be viewed.</source>
        <translation>Es konnte nicht geändert werden, ob Dateinamen angesehen werden dürfen.</translation>
    </message>
    <message>
        <source>Couldn't change whether the application unlocks automatically.</source>
        <translation>Es konnte nicht geändert werden, ob die Anwendung automatisch entsperrt wird.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Scheduled backups will no longer run in the background.</source>
        <translation>Geplante Sicherungen laufen dann nicht mehr im Hintergrund.</translation>
    </message>
    <message>
        <source>Scheduled backups will still run in the background.</source>
        <translation>Geplante Sicherungen laufen weiterhin im Hintergrund.</translation>
    </message>
    <message>
        <source>This action will disconnect you from the server.</source>
        <translation>Dadurch wird die Verbindung zum Server getrennt.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Dadurch wird die Anwendung gesperrt, sodass zum Öffnen Ihr Passwort nötig ist.</translation>
    </message>
</context>
<context>
    <name>UserChangePasswordDialog</name>
    <message>
        <source>Change password</source>
        <translation>Passwort ändern</translation>
    </message>
    <message>
        <source>Current password is incorrect</source>
        <translation>Das aktuelle Passwort ist falsch</translation>
    </message>
    <message>
        <source>Current password:</source>
        <translation>Aktuelles Passwort:</translation>
    </message>
    <message>
        <source>Failed to change password.</source>
        <translation>Das Passwort konnte nicht geändert werden.</translation>
    </message>
    <message>
        <source>New password must be at least 8 characters</source>
        <translation>Das neue Passwort muss mindestens 8 Zeichen lang sein</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>Neues Passwort:</translation>
    </message>
    <message>
        <source>Re-enter password:</source>
        <translation>Passwort wiederholen:</translation>
    </message>
    <message>
        <source>Re-entered password does not match</source>
        <translation>Die wiederholte Eingabe stimmt nicht überein</translation>
    </message>
    <message>
        <source>The application will log out after changing password.</source>
        <translation>Die Anwendung meldet sich nach der Passwortänderung ab.</translation>
    </message>
    <message>
        <source>Working, please wait...</source>
        <translation>Wird ausgeführt, bitte warten...</translation>
    </message>
</context>
</TS>
