<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL" sourcelanguage="en_US">
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Kan hulpprogramma niet starten: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Fout</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Onderdeel van de toepassing niet gevonden!</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Verbinding met de lokale service verbroken.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>De toepassing kon niet opnieuw worden gestart.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Hiermee wordt de app vergrendeld, zodat uw wachtwoord nodig is om hem te openen.</translation>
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
        <translation>Zondag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Maandag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Dinsdag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Woensdag</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Donderdag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Vrijdag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Zaterdag</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1e</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1e</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1e</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1e</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 om %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Gisteren</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 op %2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 in %2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Vandaag om %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Gisteren om %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Onjuist antwoord van de server.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>De gebruikersnaam komt niet overeen.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>De wijzigingen konden niet op de server worden opgeslagen!</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Geslaagd</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Bezig</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>Bezig (hervat)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Time-out</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Waarschuwing</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fout</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Quotum overschreden</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Gemist</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Geannuleerd</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Overgeslagen</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Verlaten</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Onbekend (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Back-up</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Herstel</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Opschonen</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Ontgrendelen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Meting</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importeren</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Herindexeren</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verificatie</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Alle back-ups voor altijd bewaren</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Nieuwe Storage Vault (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Elk uur</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Dagelijks</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wekelijks</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Maandelijks</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Eenmalig</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodiek</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 minu(u)t(en) na het hele uur</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Elke %1 om %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Elke maand, op de %1 om %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>Elke %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>verschoven met %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Nieuwe planning (%1)</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Kader</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Uitvoeren</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Opdracht</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Vooraf</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Achteraf</translation>
    </message>
</context>
<context>
    <name>PrePostCommandEditorDialog</name>
    <message>
        <source>Command</source>
        <translation>Opdracht</translation>
    </message>
    <message>
        <source>Run at:</source>
        <translation>Uitvoeren:</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>Voor de taak</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>Na de taak</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Opdracht:</translation>
    </message>
</context>
<context>
    <name>BackupJobAdvancedOptionsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulier</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Overslaan als al actief</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Deze geplande back-up overslaan als er al een back-up loopt voor hetzelfde Protected Item en dezelfde Storage Vault.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Annuleren als nog actief na:</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Uren</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuten</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>Snelheid van Storage Vault beperken:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Back-up beperken tot 1 schijfthread</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Tijdelijke bestanden verkiezen boven RAM (trager)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Back-up zonder bestanden laten slagen</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Planning</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Elk uur</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Dagelijks</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Wekelijks</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Maandelijks</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Eenmalig</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodiek</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Minuten na het hele uur:</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Uur:</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>Dag van de week:</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Zo</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Ma</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Di</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Wo</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Do</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Vr</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Za</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>Dag van de maand:</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Datum (eenmalig):</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Frequentie:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Verschuiving:</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> minu(u)t(en)</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Volgende</translation>
    </message>
    <message>
        <source>none</source>
        <translation>geen</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>Algemeen</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tijd</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Opdracht</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Naam:</translation>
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
        <translation>Type</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschrijving</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Ook uitvoeren:</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>Bij het starten van de pc</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>Bij het starten van de pc, als de laatste taak gemist is</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>onbekend</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Planning</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Bewaarbereik</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Bereik</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>Laatste [...] back-ups</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Alle back-ups van de laatste [...]</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Alle back-ups na een bepaalde datum</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Eén back-up per dag, voor de laatste [...] dagen</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Eén back-up per week, voor de laatste [...] weken</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Eén back-up per maand, voor de laatste [...] maanden</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Back-ups:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Dagen:</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Weken:</translation>
    </message>
    <message>
        <source>every</source>
        <translation>elke</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Maanden:</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>op dag</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>zondag</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>maandag</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>dinsdag</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>woensdag</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>donderdag</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>vrijdag</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>zaterdag</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Bewaarbeleid</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Bewaren</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Alle back-ups voor altijd bewaren</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Alleen bewaren...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Bereik</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Sign in</source>
        <translation>Aanmelden</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Aangemeld als %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Niet aangemeld</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Interface tonen...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Afsluiten</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Starten...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Item %2 (%3) van %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 fout(en)</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Item %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annuleren...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>Bezig...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Mislukt (afsluitcode %1)</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Beschermd item</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Algemeen</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Items</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Opdrachten</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Planning</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Bewaring</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Naam:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naam</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Opslagkluis</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Beleid</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Standaard herstellen</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Bewerken...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>Eigen bewaarbeleid vervangt het standaardbeleid van de opslagkluis.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>Dit beschermde item kan niet worden geladen.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Onbekend type beschermd item '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>onbekend</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(standaard)</translation>
    </message>
</context>
<context>
    <name>FileEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pad</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Opties:</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Momentopname van bestandssysteem maken</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Ongewijzigde bestanden altijd opnieuw scannen</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Ik bevestig dat de EFS-sleutels zijn geëxporteerd</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Items kiezen...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Eén bestand toevoegen...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Uitsluiten...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Eén map toevoegen...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Aanmelden bij netwerkshare</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Opnemen</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Uitsluiten</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>Uitsluiten (reguliere expressie)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Netwerkaanmelding</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Aanmelden bij %1 als gebruiker '%2'</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Selecteren...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Selecteer de bestanden en mappen voor de back-up:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opties</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>UNC-pad bladeren</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Verborgen bestanden tonen</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Grootte berekenen...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>Ongeveer %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>Minder dan %1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>Meer dan %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Voer het pad in:</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Netwerk</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Netwerkshare:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Gebruikersnaam:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Wachtwoord:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Opnieuw</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Uitsluiten</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Uitsluiten...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Reguliere expressie</translation>
    </message>
</context>
<context>
    <name>StdoutEngineFrame</name>
    <message>
        <source>Command:</source>
        <translation>Opdracht:</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>Werkmap:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Opslaan als:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(standaard)</translation>
    </message>
</context>
<context>
    <name>SystemStateEngineFrame</name>
    <message>
        <source>Spool volume:</source>
        <translation>Spoolvolume:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Standaard (C:\)</translation>
    </message>
</context>
<context>
    <name>WindowsSystemEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Waarde</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>Spoolvolume:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Standaard (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Volume toevoegen...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Alle kritieke volumes toevoegen</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Volume %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Voer het volume in:</translation>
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
