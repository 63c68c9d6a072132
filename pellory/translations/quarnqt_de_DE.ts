<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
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
        <translation>Neuer Storage Vault (%1)</translation>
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
        <translation>Diese geplante Sicherung überspringen, wenn für dasselbe Protected Item und denselben Storage Vault bereits eine Sicherung läuft.</translation>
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
        <translation>Storage-Vault-Geschwindigkeit begrenzen:</translation>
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
        <translation>Protected Item:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Storage Vault:</translation>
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
        <source>Sign in</source>
        <translation>Anmelden</translation>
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
    <name>SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation>Frame</translation>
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
</TS>
