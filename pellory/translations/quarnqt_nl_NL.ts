<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL" sourcelanguage="en_US">
<context>
    <name>IconButton</name>
    <message>
        <source>Add</source>
        <translation>Toevoegen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bewerken</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Vernieuwen</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Terug</translation>
    </message>
</context>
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
    <message>
        <source>The local service did not answer in time.</source>
        <translation>De lokale service heeft niet op tijd geantwoord.</translation>
    </message>
    <message>
        <source>No answer came within %1 seconds.</source>
        <translation>Binnen %1 seconden kwam er geen antwoord.</translation>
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
    <message>
        <source>Storage Vault "%1"</source>
        <translation>Opslagkluis "%1"</translation>
    </message>
    <message>
        <source>Protected Item "%1"</source>
        <translation>Beschermd item "%1"</translation>
    </message>
    <message>
        <source>Account settings</source>
        <translation>Accountinstellingen</translation>
    </message>
    <message>
        <source>The server's current profile could not be fetched, so your changes were not sent.</source>
        <translation>Het huidige profiel van de server kon niet worden opgehaald, dus uw wijzigingen zijn niet verzonden.</translation>
    </message>
    <message>
        <source>The profile was changed elsewhere twice while your changes were being sent.</source>
        <translation>Het profiel is elders twee keer gewijzigd terwijl uw wijzigingen werden verzonden.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your rename was not saved.</source>
        <translation>%1 is op een andere computer verwijderd; uw naamswijziging is niet opgeslagen.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your changes to it were not saved.</source>
        <translation>%1 is op een andere computer verwijderd; uw wijzigingen eraan zijn niet opgeslagen.</translation>
    </message>
    <message>
        <source>%1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>%1 is op een andere computer gewijzigd; die wijziging is behouden en de uwe is niet opgeslagen.</translation>
    </message>
    <message>
        <source>Your account settings were changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Uw accountinstellingen zijn op een andere computer gewijzigd; die wijziging is behouden en de uwe is niet opgeslagen.</translation>
    </message>
    <message>
        <source>Storage Vault "%1" was deleted on another computer; your schedule for it was not saved.</source>
        <translation>Opslagkluis "%1" is op een andere computer verwijderd; uw planning ervoor is niet opgeslagen.</translation>
    </message>
    <message>
        <source>Your account settings</source>
        <translation>Uw accountinstellingen</translation>
    </message>
    <message>
        <source>The schedule of "%1" was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Het schema van "%1" is op een andere computer gewijzigd; die wijziging is behouden en de uwe is niet opgeslagen.</translation>
    </message>
    <message>
        <source>A retention range of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Een bewaarbereik van %1 is op een andere computer gewijzigd; die wijziging is behouden en de uwe is niet opgeslagen.</translation>
    </message>
    <message>
        <source>An e-mail address in your account settings was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Een e-mailadres in uw accountinstellingen is op een andere computer gewijzigd; die wijziging is behouden en de uwe is niet opgeslagen.</translation>
    </message>
    <message>
        <source>A command run before or after backups of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Een opdracht die vóór of na back-ups van %1 wordt uitgevoerd, is op een andere computer gewijzigd; die wijziging is behouden en de uwe is niet opgeslagen.</translation>
    </message>
    <message>
        <source>A time of the schedule "%1" that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Een tijd van het schema "%1" die u hebt verwijderd, is op een andere computer gewijzigd; deze is behouden zoals die daar is gewijzigd.</translation>
    </message>
    <message>
        <source>An entry of %1 that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Een item van %1 dat u hebt verwijderd, is op een andere computer gewijzigd; het is behouden zoals het daar is gewijzigd.</translation>
    </message>
    <message>
        <source>An entry you removed from your account settings was changed on another computer; it was kept as changed there.</source>
        <translation>Een item dat u uit uw accountinstellingen hebt verwijderd, is op een andere computer gewijzigd; het is behouden zoals het daar is gewijzigd.</translation>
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
        <translation>Nieuwe opslagkluis (%1)</translation>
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
    <message>
        <source>New Protected Item (%1)</source>
        <translation>Nieuw beveiligd item (%1)</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected; restore its folder instead.</source>
        <translation>De bestandsnaam %1 bevat een regeleinde en kan niet worden geselecteerd; zet in plaats daarvan de map terug.</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected for removal.</source>
        <translation>De bestandsnaam %1 bevat een regeleinde en kan niet worden geselecteerd om te verwijderen.</translation>
    </message>
    <message>
        <source>The password holds a line break and cannot be passed on.</source>
        <translation>Het wachtwoord bevat een regeleinde en kan niet worden doorgegeven.</translation>
    </message>
    <message>
        <source>%1 backup job(s)</source>
        <translation>%1 back-up(s)</translation>
    </message>
    <message>
        <source>Backup jobs since %1</source>
        <translation>Back-ups sinds %1</translation>
    </message>
    <message>
        <source>%1 day(s)</source>
        <translation>%1 dag(en)</translation>
    </message>
    <message>
        <source>%1 week(s)</source>
        <translation>%1 we(e)k(en)</translation>
    </message>
    <message>
        <source>%1 month(s)</source>
        <translation>%1 maand(en)</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(geen)</translation>
    </message>
    <message>
        <source>One backup daily, for the last %1 day(s)</source>
        <translation>Eén back-up per dag, voor de laatste %1 dag(en)</translation>
    </message>
    <message>
        <source>One backup monthly on the %2, for the last %1 month(s)</source>
        <translation>Eén back-up per maand op de %2, voor de laatste %1 maand(en)</translation>
    </message>
    <message>
        <source>One backup weekly every %2, for the last %1 week(s)</source>
        <translation>Eén back-up per week elke %2, voor de laatste %1 we(e)k(en)</translation>
    </message>
    <message>
        <source>Keep nothing (WARNING)</source>
        <translation>Niets bewaren (WAARSCHUWING)</translation>
    </message>
    <message>
        <source>Keep %1</source>
        <translation>Bewaren: %1</translation>
    </message>
    <message>
        <source>Keep (%1 rules)</source>
        <translation>Bewaren (%1 regels)</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Bestanden en mappen</translation>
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
        <translation>Programma-uitvoer</translation>
    </message>
    <message>
        <source>Windows Server System State</source>
        <translation>Systeemstatus van Windows Server</translation>
    </message>
    <message>
        <source>Windows System Backup</source>
        <translation>Windows-systeemback-up</translation>
    </message>
    <message>
        <source>Application-Aware Writer</source>
        <translation>Toepassingsbewuste writer</translation>
    </message>
    <message>
        <source>Microsoft Hyper-V</source>
        <translation>Microsoft Hyper-V</translation>
    </message>
    <message>
        <source>Disk Image</source>
        <translation>Schijfkopie</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>Nog niet opgeslagen</translation>
    </message>
    <message>
        <source>Your changes are not on the server yet: they are sent when it answers again.</source>
        <translation>Uw wijzigingen staan nog niet op de server: ze worden verzonden zodra die weer antwoordt.</translation>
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
        <translation>Deze geplande back-up overslaan als er al een back-up loopt voor hetzelfde beschermde item en dezelfde opslagkluis.</translation>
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
        <translation>Snelheid van de opslagkluis beperken:</translation>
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
        <translation>Beschermd item:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Opslagkluis:</translation>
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
    <message>
        <source>Choose at least one day, week or month.</source>
        <translation>Kies minstens één dag, week of maand.</translation>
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
        <translation>Bewaartermijn</translation>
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
        <source>The server did not accept this user name and password.</source>
        <translation>De server heeft deze gebruikersnaam en dit wachtwoord niet geaccepteerd.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Aanmelden</translation>
    </message>
    <message>
        <source>Only an administrator of this computer can sign it in to another account.</source>
        <translation>Alleen een beheerder van deze computer kan hem bij een ander account aanmelden.</translation>
    </message>
    <message>
        <source>Too many wrong passwords were tried from your account on this computer. Please try again in a few minutes.</source>
        <translation>Er zijn te veel verkeerde wachtwoorden geprobeerd vanaf uw account op deze computer. Probeer het over een paar minuten opnieuw.</translation>
    </message>
    <message>
        <source>Since the update, each account of this computer chooses automatic unlocking for itself. To unlock automatically again, sign in and turn it on in your account settings.</source>
        <translation>Sinds de update kiest elk account op deze computer zelf voor automatisch ontgrendelen. Meld u aan en schakel het in uw accountinstellingen in om weer automatisch te ontgrendelen.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Gebruikersnaam</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Wachtwoord</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registreren</translation>
    </message>
    <message>
        <source>&amp;Sign in</source>
        <translation>&amp;Aanmelden</translation>
    </message>
    <message>
        <source>&amp;Signing in...</source>
        <translation>&amp;Bezig met aanmelden...</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Geavanceerde opties weergeven</translation>
    </message>
    <message>
        <source>Couldn't log in.</source>
        <translation>Kan niet aanmelden.</translation>
    </message>
    <message>
        <source>This computer was signed out. Sign in again to go on backing it up.</source>
        <translation>Deze computer is afgemeld. Meld u opnieuw aan om er back-ups van te blijven maken.</translation>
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
    <message>
        <source>Your changes wait to be sent to the server.</source>
        <translation>Uw wijzigingen wachten om naar de server te worden verzonden.</translation>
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
    <message>
        <source>Cancelled</source>
        <translation>Geannuleerd</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>1 fout</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>%1 fouten</translation>
    </message>
    <message>
        <source>Sent %1, Received %2</source>
        <translation>Verzonden %1, ontvangen %2</translation>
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
    <message>
        <source>Form</source>
        <translation>Formulier</translation>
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
    <message>
        <source>Enter a path or a pattern to exclude.</source>
        <translation>Voer een pad of patroon in om uit te sluiten.</translation>
    </message>
    <message>
        <source>e.g.
- single-file.doc
- path/to/a/single-file.doc
- .cache
- /var/tmp
- *.avi
- download.r[0-9][0-9]</source>
        <translation>bijv.
- los-bestand.doc
- pad/naar/los-bestand.doc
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
    <message>
        <source>output.dat</source>
        <translation>output.dat</translation>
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
        <translation>Nog niet uitgevoerd</translation>
    </message>
    <message>
        <source>No schedule</source>
        <translation>Geen planning</translation>
    </message>
    <message>
        <source>Next %1</source>
        <translation>Volgende %1</translation>
    </message>
    <message>
        <source>Uninitialized</source>
        <translation>Niet geïnitialiseerd</translation>
    </message>
    <message>
        <source>Storing %1 / %2</source>
        <translation>Slaat %1 / %2 op</translation>
    </message>
    <message>
        <source>Storing %1</source>
        <translation>Slaat %1 op</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Aangemeld</translation>
    </message>
    <message>
        <source>Protecting %1</source>
        <translation>Beschermt %1</translation>
    </message>
    <message>
        <source>Couldn't save changes.</source>
        <translation>Wijzigingen konden niet worden opgeslagen.</translation>
    </message>
    <message>
        <source>Your changes are kept on this computer. Retry now, or they are sent with the next save.</source>
        <translation>Uw wijzigingen blijven op deze computer bewaard. Probeer het nu opnieuw, of ze worden bij de volgende keer opslaan verzonden.</translation>
    </message>
    <message>
        <source>Saving changes...</source>
        <translation>Wijzigingen opslaan...</translation>
    </message>
    <message>
        <source>Refreshing details...</source>
        <translation>Details vernieuwen...</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Bewerking</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Verwijderen</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the Protected Item "%1"?</source>
        <translation>Weet u zeker dat u het beschermde item "%1" wilt verwijderen?</translation>
    </message>
    <message>
        <source>Backup Options</source>
        <translation>Back-upopties</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the storage vault "%1"?</source>
        <translation>Weet u zeker dat u de opslagkluis "%1" wilt verwijderen?</translation>
    </message>
    <message>
        <source>Removing a storage vault will make it impossible to restore data!</source>
        <translation>Na het verwijderen van een opslagkluis kunnen de gegevens niet meer worden hersteld!</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Er zijn geen opslagkluizen beschikbaar om uit te herstellen.</translation>
    </message>
    <message>
        <source>The help site has opened in your web browser.</source>
        <translation>De helpsite is geopend in uw webbrowser.</translation>
    </message>
    <message>
        <source>Some of your changes were not saved.</source>
        <translation>Sommige van uw wijzigingen zijn niet opgeslagen.</translation>
    </message>
    <message>
        <source>These settings were changed elsewhere while you edited them. The other change was kept:</source>
        <translation>Deze instellingen zijn elders gewijzigd terwijl u ze bewerkte. De andere wijziging is behouden:</translation>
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
        <source>History</source>
        <translation>Geschiedenis</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Overzicht</translation>
    </message>
    <message>
        <source>Protected Items</source>
        <translation>Beschermde items</translation>
    </message>
    <message>
        <source>Add Protected Item</source>
        <translation>Beschermd item toevoegen</translation>
    </message>
    <message>
        <source>Storage Vaults</source>
        <translation>Opslagkluizen</translation>
    </message>
    <message>
        <source>Add Storage Vault</source>
        <translation>Opslagkluis toevoegen</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Apparaten</translation>
    </message>
    <message>
        <source>Account...</source>
        <translation>Account...</translation>
    </message>
    <message>
        <source>Change account settings</source>
        <translation>Accountinstellingen wijzigen</translation>
    </message>
    <message>
        <source>Scan for other installed products</source>
        <translation>Zoeken naar andere geïnstalleerde producten</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Version %1 "%2"</source>
        <translation>Versie %1 ‘%2’</translation>
    </message>
    <message>
        <source>Refreshing...</source>
        <translation>Vernieuwen...</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Importeren...</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Geavanceerd</translation>
    </message>
    <message>
        <source>Apply retention rules now</source>
        <translation>Bewaarregels nu toepassen</translation>
    </message>
    <message>
        <source>Backup...</source>
        <translation>Back-up...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Verwijderen...</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Bewerken...</translation>
    </message>
    <message>
        <source>Export configuration</source>
        <translation>Configuratie exporteren</translation>
    </message>
    <message>
        <source>Rebuild indexes</source>
        <translation>Indexen opnieuw opbouwen</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>Herstellen...</translation>
    </message>
</context>
<context>
    <name>ISourceEngine</name>
    <message>
        <source>All databases are already selected for backup.
        To select a single database, first remove the "All database items" entry.</source>
        <translation>Alle databases zijn al geselecteerd voor de back-up.
        Verwijder eerst de regel "Alle database-items" om één database te kiezen.</translation>
    </message>
    <message>
        <source>Enter a single database table name:</source>
        <translation>Voer de naam van één databasetabel in:</translation>
    </message>
    <message>
        <source>All databases are already selected for backup.
To select a single database, first remove the "All database items" entry.</source>
        <translation>Alle databases zijn al geselecteerd voor de back-up.
Om één database te selecteren, verwijdert u eerst de vermelding "Alle database-items".</translation>
    </message>
</context>
<context>
    <name>MySQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulier</translation>
    </message>
    <message>
        <source>Choose databases...</source>
        <translation>Databases kiezen...</translation>
    </message>
    <message>
        <source>Choose databases</source>
        <translation>Databases kiezen</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naam</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Alle database-items toevoegen</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Eén item op naam toevoegen...</translation>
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
        <source>All database items</source>
        <translation>Alle database-items</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Database '%1'</translation>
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
        <source>Authentication</source>
        <translation>Authenticatie</translation>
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
        <translation>Verbinding</translation>
    </message>
    <message>
        <source>Isolation:</source>
        <translation>Isolatie:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standaard</translation>
    </message>
    <message>
        <source>Transaction (InnoDB)</source>
        <translation>Transactie (InnoDB)</translation>
    </message>
    <message>
        <source>Lock tables (InnoDB, MyISAM)</source>
        <translation>Tabellen vergrendelen (InnoDB, MyISAM)</translation>
    </message>
    <message>
        <source>No isolation</source>
        <translation>Geen isolatie</translation>
    </message>
    <message>
        <source>Custom mysqldump path:</source>
        <translation>Eigen pad naar mysqldump:</translation>
    </message>
    <message>
        <source>Extra parameters:</source>
        <translation>Extra parameters:</translation>
    </message>
    <message>
        <source>Spool to disk</source>
        <translation>Tijdelijk op schijf opslaan</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Geavanceerd</translation>
    </message>
    <message>
        <source>A warning occurred while loading this MySQL backup.</source>
        <translation>Er trad een waarschuwing op bij het laden van deze MySQL-back-up.</translation>
    </message>
    <message>
        <source>Unknown MySQL isolation mode: %1</source>
        <translation>Onbekende MySQL-isolatiemodus: %1</translation>
    </message>
    <message>
        <source>Select a custom mysqldump binary...</source>
        <translation>Kies een eigen mysqldump-programma...</translation>
    </message>
</context>
<context>
    <name>MSSQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulier</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Tabellen kiezen...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naam</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Alle database-items toevoegen</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Eén item op naam toevoegen...</translation>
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
        <source>All database items</source>
        <translation>Alle database-items</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Database '%1'</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Instance name</source>
        <translation>Instantienaam</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Authenticatie:</translation>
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
        <translation>Gebruikersnaam</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Wachtwoord</translation>
    </message>
    <message>
        <source>Backup type:</source>
        <translation>Back-uptype:</translation>
    </message>
    <message>
        <source>Full (copy only)</source>
        <translation>Volledig (alleen kopie)</translation>
    </message>
    <message>
        <source>Full (base image)</source>
        <translation>Volledig (basisimage)</translation>
    </message>
    <message>
        <source>Differential increment</source>
        <translation>Differentiële toename</translation>
    </message>
    <message>
        <source>Log (truncating)</source>
        <translation>Logboek (inkortend)</translation>
    </message>
    <message>
        <source>Log (no truncation)</source>
        <translation>Logboek (niet inkorten)</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulier</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Tabellen kiezen...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naam</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Alle database-items toevoegen</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Eén item op naam toevoegen...</translation>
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
        <source>All database items</source>
        <translation>Alle database-items</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Database '%1'</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>EDB and logs, truncate ("FULL")</source>
        <translation>EDB en logboeken, inkorten ("FULL")</translation>
    </message>
    <message>
        <source>EDB and logs, no truncate ("COPY")</source>
        <translation>EDB en logboeken, niet inkorten ("COPY")</translation>
    </message>
    <message>
        <source>Logs only, truncate ("INCREMENTAL")</source>
        <translation>Alleen logboeken, inkorten ("INCREMENTAL")</translation>
    </message>
    <message>
        <source>Logs only, no truncate ("DIFFERENTIAL")</source>
        <translation>Alleen logboeken, niet inkorten ("DIFFERENTIAL")</translation>
    </message>
    <message>
        <source>A warning occurred while loading this Exchange backup.</source>
        <translation>Er trad een waarschuwing op bij het laden van deze Exchange-back-up.</translation>
    </message>
    <message>
        <source>Unrecognized Exchange backup type '%1', assuming 'FULL'</source>
        <translation>Onbekend Exchange-back-uptype '%1', 'FULL' wordt aangenomen</translation>
    </message>
</context>
<context>
    <name>HyperVEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulier</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Actie</translation>
    </message>
    <message>
        <source>Virtual Machine</source>
        <translation>Virtuele machine</translation>
    </message>
    <message>
        <source>Choose VMs...</source>
        <translation>VM's kiezen...</translation>
    </message>
    <message>
        <source>Exclude file...</source>
        <translation>Bestand uitsluiten...</translation>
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
        <source>All VMs</source>
        <translation>Alle VM's</translation>
    </message>
    <message>
        <source>VM '%1'</source>
        <translation>VM '%1'</translation>
    </message>
    <message>
        <source>Select file...</source>
        <translation>Bestand kiezen...</translation>
    </message>
</context>
<context>
    <name>SQLBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Bladeren...</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>Select %1 to back up...</source>
        <translation>Kies %1 voor de back-up...</translation>
    </message>
    <message>
        <source>Failed to browse %1.</source>
        <translation>Bladeren door %1 is mislukt.</translation>
    </message>
</context>
<context>
    <name>MSSQLBrowserDialog</name>
    <message>
        <source>Microsoft SQL Server databases</source>
        <translation>Microsoft SQL Server-databases</translation>
    </message>
</context>
<context>
    <name>MySQLBrowserDialog</name>
    <message>
        <source>MySQL databases</source>
        <translation>MySQL-databases</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBBrowserDialog</name>
    <message>
        <source>Exchange Organization</source>
        <translation>Exchange-organisatie</translation>
    </message>
    <message>
        <source>Microsoft Exchange databases</source>
        <translation>Microsoft Exchange-databases</translation>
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
        <translation>Hyper-V virtuele machines</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineProps</name>
    <message>
        <source>Unknown (%1)</source>
        <translation>Onbekend (%1)</translation>
    </message>
    <message>
        <source>Malformed property '%1', skipping</source>
        <translation>Ongeldige eigenschap '%1', overgeslagen</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulier</translation>
    </message>
    <message>
        <source>VSS Writer</source>
        <translation>VSS-writer</translation>
    </message>
    <message>
        <source>Component</source>
        <translation>Onderdeel</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modus:</translation>
    </message>
    <message>
        <source>VSS Full</source>
        <translation>VSS volledig</translation>
    </message>
    <message>
        <source>VSS Copy</source>
        <translation>VSS kopie</translation>
    </message>
    <message>
        <source>VSS Incremental</source>
        <translation>VSS incrementeel</translation>
    </message>
    <message>
        <source>VSS Differential</source>
        <translation>VSS differentieel</translation>
    </message>
    <message>
        <source>VSS Log</source>
        <translation>VSS logboek</translation>
    </message>
    <message>
        <source>VSS Other</source>
        <translation>VSS overig</translation>
    </message>
    <message>
        <source>A warning occurred while loading this backup.</source>
        <translation>Er trad een waarschuwing op bij het laden van deze back-up.</translation>
    </message>
    <message>
        <source>All writer components</source>
        <translation>Alle writer-onderdelen</translation>
    </message>
</context>
<context>
    <name>VSSComponentBrowser</name>
    <message>
        <source>VSS Writer components</source>
        <translation>Onderdelen van VSS-writers</translation>
    </message>
    <message>
        <source>Select VSS Writer components for backup...</source>
        <translation>Kies onderdelen van VSS-writers voor de back-up...</translation>
    </message>
    <message>
        <source>Failed to browse VSS components.</source>
        <translation>Bladeren door VSS-onderdelen is mislukt.</translation>
    </message>
</context>
<context>
    <name>SourceEditorFirstCreationWizard</name>
    <message>
        <source>New Protected Item</source>
        <translation>Nieuw beveiligd item</translation>
    </message>
    <message>
        <source>Configure settings for the new Protected Item</source>
        <translation>Instellingen voor het nieuwe beveiligde item</translation>
    </message>
    <message>
        <source>Select items to be backed up</source>
        <translation>Kies wat er geback-upt wordt</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Opdrachten</translation>
    </message>
    <message>
        <source>Add commands to run before or after the backup job</source>
        <translation>Opdrachten voor of na de back-up</translation>
    </message>
    <message>
        <source>Schedules</source>
        <translation>Planningen</translation>
    </message>
    <message>
        <source>Choose when the backup job should run</source>
        <translation>Kies wanneer de back-up loopt</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Bewaartermijn</translation>
    </message>
    <message>
        <source>Configure how many older backup snapshots to keep</source>
        <translation>Hoeveel oudere back-ups bewaard blijven</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Voltooien</translation>
    </message>
    <message>
        <source>Process completed</source>
        <translation>Klaar</translation>
    </message>
    <message>
        <source>You have completed setting up the new Protected Item.</source>
        <translation>Het nieuwe beveiligde item is ingesteld.</translation>
    </message>
    <message>
        <source>Default (no extra commands)</source>
        <translation>Standaard (geen extra opdrachten)</translation>
    </message>
    <message>
        <source>Run a backup now</source>
        <translation>Nu een back-up maken</translation>
    </message>
</context>
<context>
    <name>WinDiskEngineFrame</name>
    <message>
        <source>Disk</source>
        <translation>Schijf</translation>
    </message>
    <message>
        <source>Data Size</source>
        <translation>Gegevens</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Totale grootte</translation>
    </message>
    <message>
        <source>Forensic mode</source>
        <translation>Forensische modus</translation>
    </message>
    <message>
        <source>All disks (%1)</source>
        <translation>Alle schijven (%1)</translation>
    </message>
    <message>
        <source>Unlabelled partition</source>
        <translation>Partitie zonder naam</translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation>%1-volume</translation>
    </message>
    <message>
        <source>Failed to browse local disks</source>
        <translation>Lokale schijven konden niet worden weergegeven</translation>
    </message>
    <message>
        <source>Protected Item using unsupported setting or feature</source>
        <translation>Beveiligd item met een niet-ondersteunde instelling</translation>
    </message>
    <message>
        <source>Missing selected disk</source>
        <translation>Gekozen schijf ontbreekt</translation>
    </message>
    <message>
        <source>Missing excluded disk</source>
        <translation>Uitgesloten schijf ontbreekt</translation>
    </message>
    <message>
        <source>Missing selected partition</source>
        <translation>Gekozen partitie ontbreekt</translation>
    </message>
    <message>
        <source>Missing excluded partition</source>
        <translation>Uitgesloten partitie ontbreekt</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulier</translation>
    </message>
</context>
<context>
    <name>SSHTunnelDialog</name>
    <message>
        <source>SSH Tunnel</source>
        <translation>SSH-tunnel</translation>
    </message>
    <message>
        <source>SSH Server:</source>
        <translation>SSH-server:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Gebruikersnaam:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Authenticatie:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Wachtwoord</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Privésleutel</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Wachtwoord:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Privésleutel:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Controle:</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Eigen pad naar known_hosts-bestand...</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Elke hostsleutel toestaan</translation>
    </message>
    <message>
        <source>Native (~/.ssh/known_hosts and the system's known_hosts file)</source>
        <translation>Systeemeigen (~/.ssh/known_hosts en het known_hosts-bestand van het systeem)</translation>
    </message>
    <message>
        <source>Select a custom path to known_hosts file...</source>
        <translation>Selecteer een eigen pad naar het known_hosts-bestand...</translation>
    </message>
    <message>
        <source>hostname:22</source>
        <translation>hostnaam:22</translation>
    </message>
</context>
<context>
    <name>AddReplicaMemberDialog</name>
    <message>
        <source>MongoDB Replica Set Member</source>
        <translation>Lid van de MongoDB-replicaset</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adres:</translation>
    </message>
</context>
<context>
    <name>MongoDBBrowserDialog</name>
    <message>
        <source>MongoDB databases</source>
        <translation>MongoDB-databases</translation>
    </message>
</context>
<context>
    <name>MongoDBEngineFrame</name>
    <message>
        <source>Authentication</source>
        <translation>Authenticatie</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbinding</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Geavanceerd</translation>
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
        <source>Authentication Database:</source>
        <translation>Verificatiedatabase:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Direct Connection</source>
        <translation>Directe verbinding</translation>
    </message>
    <message>
        <source>SSH Tunnel</source>
        <translation>SSH-tunnel</translation>
    </message>
    <message>
        <source>Replica Set</source>
        <translation>Replicaset</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Members:</source>
        <translation>Leden:</translation>
    </message>
    <message>
        <source>Use SSL protocol</source>
        <translation>SSL-protocol gebruiken</translation>
    </message>
    <message>
        <source>Allow self-signed certificate</source>
        <translation>Zelfondertekend certificaat toestaan</translation>
    </message>
    <message>
        <source>Allow invalid hostnames</source>
        <translation>Ongeldige hostnamen toestaan</translation>
    </message>
    <message>
        <source>The stored connection settings could not be read. They are kept as stored unless you change the connection here.</source>
        <translation>De opgeslagen verbindingsinstellingen zijn onleesbaar. Ze blijven bewaard zolang u de verbinding hier niet wijzigt.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulier</translation>
    </message>
    <message>
        <source>CA file path:</source>
        <translation>Pad van CA-bestand:</translation>
    </message>
    <message>
        <source>Client certificate path:</source>
        <translation>Pad van clientcertificaat:</translation>
    </message>
    <message>
        <source>Client key password:</source>
        <translation>Wachtwoord van clientsleutel:</translation>
    </message>
    <message>
        <source>Custom mongo shell path:</source>
        <translation>Aangepast pad naar mongo-shell:</translation>
    </message>
    <message>
        <source>Custom mongodump path:</source>
        <translation>Aangepast pad naar mongodump:</translation>
    </message>
    <message>
        <source>Local address:</source>
        <translation>Lokaal adres:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Naam:</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Dichtstbijzijnde</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Optioneel</translation>
    </message>
    <message>
        <source>Primary</source>
        <translation>Primair</translation>
    </message>
    <message>
        <source>Primary Preferred</source>
        <translation>Voorkeur primair</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Willekeurig</translation>
    </message>
    <message>
        <source>Read Preference:</source>
        <translation>Leesvoorkeur:</translation>
    </message>
    <message>
        <source>Remote address:</source>
        <translation>Extern adres:</translation>
    </message>
    <message>
        <source>SSH Tunnel...</source>
        <translation>SSH-tunnel...</translation>
    </message>
    <message>
        <source>SSH Tunnel:</source>
        <translation>SSH-tunnel:</translation>
    </message>
    <message>
        <source>SSL</source>
        <translation>SSL</translation>
    </message>
    <message>
        <source>Secondary</source>
        <translation>Secundair</translation>
    </message>
    <message>
        <source>Secondary Preferred</source>
        <translation>Voorkeur secundair</translation>
    </message>
    <message>
        <source>Select a .pem file that contains both the TLS/SSL certificate and key.</source>
        <translation>Selecteer een .pem-bestand dat zowel het TLS/SSL-certificaat als de sleutel bevat.</translation>
    </message>
    <message>
        <source>Select a Certificate Authority file...</source>
        <translation>Selecteer een bestand van de certificeringsinstantie...</translation>
    </message>
    <message>
        <source>Select a custom mongo shell binary...</source>
        <translation>Selecteer een eigen mongo-shellprogramma...</translation>
    </message>
    <message>
        <source>Select a custom mongodump binary...</source>
        <translation>Selecteer een eigen mongodump-programma...</translation>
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
        <translation>Opslagkluis toevoegen</translation>
    </message>
    <message>
        <source>Request a new Storage Vault from your storage provider:</source>
        <translation>Vraag een nieuwe opslagkluis aan bij uw opslagprovider:</translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation>Aangepast...</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Laden...</translation>
    </message>
    <message>
        <source>Couldn't load Storage Vaults from the server.</source>
        <translation>Kan opslagkluizen niet van de server laden.</translation>
    </message>
    <message>
        <source>Invalid response from the server.</source>
        <translation>Ongeldig antwoord van de server.</translation>
    </message>
    <message>
        <source>Failed to add Storage Vault.</source>
        <translation>Opslagkluis toevoegen mislukt.</translation>
    </message>
    <message>
        <source>Failed to refresh Storage Vaults.</source>
        <translation>Opslagkluizen vernieuwen mislukt.</translation>
    </message>
</context>
<context>
    <name>B2BucketBrowserDialog</name>
    <message>
        <source>Couldn't retrieve list of buckets.</source>
        <translation>Kan de lijst met buckets niet ophalen.</translation>
    </message>
    <message>
        <source>Couldn't create bucket.</source>
        <translation>Kan bucket niet aanmaken.</translation>
    </message>
</context>
<context>
    <name>CloudBucketBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Bladeren...</translation>
    </message>
    <message>
        <source>Add new...</source>
        <translation>Nieuwe toevoegen...</translation>
    </message>
    <message>
        <source>Bucket</source>
        <translation>Bucket</translation>
    </message>
    <message>
        <source>Enter new bucket name:</source>
        <translation>Naam van de nieuwe bucket:</translation>
    </message>
</context>
<context>
    <name>DestinationEditorDialog</name>
    <message>
        <source>Storage Vault</source>
        <translation>Opslagkluis</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Algemeen</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Opslag</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Opdracht</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>Versleuteling</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Naam:</translation>
    </message>
    <message>
        <source>Retention:</source>
        <translation>Bewaring:</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Wijzigen...</translation>
    </message>
    <message>
        <source>Unauthorized to make changes.</source>
        <translation>Niet gemachtigd om wijzigingen aan te brengen.</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nee</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Ingeschakeld</translation>
    </message>
    <message>
        <source>Retention policy applies individually for each Protected Item backed up inside this Storage Vault. Retention policies may be overridden for each Protected Item.</source>
        <translation>Het bewaarbeleid geldt afzonderlijk voor elk beschermd item dat in deze opslagkluis wordt geback-upt. Het kan per beschermd item worden overschreven.</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Compressie:</translation>
    </message>
    <message>
        <source>Deduplication:</source>
        <translation>Deduplicatie:</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>Versleuteling:</translation>
    </message>
    <message>
        <source>Initialized:</source>
        <translation>Geïnitialiseerd:</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>Sleutel:</translation>
    </message>
</context>
<context>
    <name>DestinationLocationDialog</name>
    <message>
        <source>Storage Location</source>
        <translation>Opslaglocatie</translation>
    </message>
</context>
<context>
    <name>DestinationLocationFrame</name>
    <message>
        <source>Spanned</source>
        <translation>Verdeeld</translation>
    </message>
    <message>
        <source>Are you sure you want to continue?</source>
        <translation>Weet u zeker dat u wilt doorgaan?</translation>
    </message>
    <message>
        <source>Local Path</source>
        <translation>Lokaal pad</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Pad:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Bladeren...</translation>
    </message>
    <message>
        <source>Network share authentication</source>
        <translation>Verificatie van netwerkshare</translation>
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
        <source>Clear</source>
        <translation>Wissen</translation>
    </message>
    <message>
        <source>If the bucket does not exist, it will be automatically created in the "US East (N. Virginia)" region.</source>
        <translation>Als de bucket niet bestaat, wordt deze automatisch aangemaakt in de regio "US East (N. Virginia)".</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>Hostnaam:</translation>
    </message>
    <message>
        <source>Bucket ID:</source>
        <translation>Bucket-ID:</translation>
    </message>
    <message>
        <source>Bucket Key:</source>
        <translation>Bucketsleutel:</translation>
    </message>
    <message>
        <source>Access key:</source>
        <translation>Toegangssleutel:</translation>
    </message>
    <message>
        <source>Secret key:</source>
        <translation>Geheime sleutel:</translation>
    </message>
    <message>
        <source>Bucket:</source>
        <translation>Bucket:</translation>
    </message>
    <message>
        <source>Subdirectory:</source>
        <translation>Submap:</translation>
    </message>
    <message>
        <source>Region:</source>
        <translation>Regio:</translation>
    </message>
    <message>
        <source>Use V2 signing</source>
        <translation>V2-ondertekening gebruiken</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/config file)</source>
        <translation>Systeemeigen (extern bestand ~/.ssh/config)</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Wachtwoord</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Persoonlijke sleutel</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/known_hosts file)</source>
        <translation>Systeemeigen (extern bestand ~/.ssh/known_hosts)</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Elke hostsleutel toestaan</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Aangepast pad naar known_hosts-bestand...</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adres:</translation>
    </message>
    <message>
        <source>Remote path:</source>
        <translation>Extern pad:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Authenticatie:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Persoonlijke sleutel:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Controle:</translation>
    </message>
    <message>
        <source>Plaintext</source>
        <translation>Onversleuteld</translation>
    </message>
    <message>
        <source>Implicit FTPS</source>
        <translation>Impliciete FTPS</translation>
    </message>
    <message>
        <source>Explicit FTPS</source>
        <translation>Expliciete FTPS</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>Beveiliging:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Poort:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Map:</translation>
    </message>
    <message>
        <source>Store in default home directory</source>
        <translation>Opslaan in de standaard thuismap</translation>
    </message>
    <message>
        <source>Custom directory</source>
        <translation>Aangepaste map</translation>
    </message>
    <message>
        <source>Connections:</source>
        <translation>Verbindingen:</translation>
    </message>
    <message>
        <source>Accept invalid SSL certificate from the FTP server</source>
        <translation>Ongeldig SSL-certificaat van de FTP-server accepteren</translation>
    </message>
    <message>
        <source>Default (none)</source>
        <translation>Standaard (geen)</translation>
    </message>
    <message>
        <source>Realm address:</source>
        <translation>Realm-adres:</translation>
    </message>
    <message>
        <source>Account name:</source>
        <translation>Accountnaam:</translation>
    </message>
    <message>
        <source>Account key:</source>
        <translation>Accountsleutel:</translation>
    </message>
    <message>
        <source>Container:</source>
        <translation>Container:</translation>
    </message>
    <message>
        <source>The container will be automatically created if it does not exist.</source>
        <translation>De container wordt automatisch aangemaakt als deze niet bestaat.</translation>
    </message>
    <message>
        <source>Key ID:</source>
        <translation>Sleutel-ID:</translation>
    </message>
    <message>
        <source>Application key:</source>
        <translation>Toepassingssleutel:</translation>
    </message>
    <message>
        <source>Bucket name:</source>
        <translation>Bucketnaam:</translation>
    </message>
    <message>
        <source>Optional settings</source>
        <translation>Optionele instellingen</translation>
    </message>
    <message>
        <source>Set to zero to use the default connection limit.</source>
        <translation>Stel in op nul om de standaardlimiet voor verbindingen te gebruiken.</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbinding</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Geavanceerd</translation>
    </message>
    <message>
        <source>Auth Endpoint:</source>
        <translation>Verificatie-eindpunt:</translation>
    </message>
    <message>
        <source>API Key:</source>
        <translation>API-sleutel:</translation>
    </message>
    <message>
        <source>Domain name:</source>
        <translation>Domeinnaam:</translation>
    </message>
    <message>
        <source>Tenant name:</source>
        <translation>Tenantnaam:</translation>
    </message>
    <message>
        <source>Tenant ID:</source>
        <translation>Tenant-ID:</translation>
    </message>
    <message>
        <source>Tenant Domain:</source>
        <translation>Tenantdomein:</translation>
    </message>
    <message>
        <source>Trust ID:</source>
        <translation>Trust-ID:</translation>
    </message>
    <message>
        <source>Container Policy:</source>
        <translation>Containerbeleid:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Geen</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Optioneel</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Standaard</translation>
    </message>
    <message>
        <source>If different from user domain</source>
        <translation>Indien anders dan het gebruikersdomein</translation>
    </message>
    <message>
        <source>If container does not exist</source>
        <translation>Als de container niet bestaat</translation>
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
        <translation>S3-compatibel</translation>
    </message>
    <message>
        <source>Amazon S3 China (Beijing) Isolated Region</source>
        <translation>Amazon S3 China (Peking), geïsoleerde regio</translation>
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
        <translation>WAARSCHUWING: als u een doellocatie uit de verdeelde groep verwijdert, kan de toepassing gegevens mogelijk niet meer vinden. Zorg er bij het verwijderen van een doellocatie voor dat alle gegevens naar een van de overige doellocaties zijn verplaatst.</translation>
    </message>
    <message>
        <source>Windows network authentication</source>
        <translation>Windows-netwerkverificatie</translation>
    </message>
</context>
<context>
    <name>utilQuarnPolicy</name>
    <message>
        <source>Local Path: [%1]</source>
        <translation>Lokaal pad: [%1]</translation>
    </message>
    <message>
        <source>Spanned</source>
        <translation>Verdeeld</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Opslag</translation>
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
        <translation>S3-compatibel</translation>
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
        <translation>Herstellen</translation>
    </message>
    <message>
        <source>Delete this snapshot...</source>
        <translation>Deze momentopname verwijderen...</translation>
    </message>
    <message>
        <source>Delete Files...</source>
        <translation>Bestanden verwijderen...</translation>
    </message>
    <message>
        <source>Select a Storage Vault</source>
        <translation>Selecteer een opslagkluis</translation>
    </message>
    <message>
        <source>This wizard will guide you through the process of restoring your data.</source>
        <translation>Deze wizard begeleidt u bij het herstellen van uw gegevens.</translation>
    </message>
    <message>
        <source>Please select a Storage Vault to restore from:</source>
        <translation>Selecteer de opslagkluis waaruit u wilt herstellen:</translation>
    </message>
    <message>
        <source>No data is available inside the selected Storage Vault.</source>
        <translation>Er zijn geen gegevens beschikbaar in de geselecteerde opslagkluis.</translation>
    </message>
    <message>
        <source>Select a Protected Item</source>
        <translation>Selecteer een beschermd item</translation>
    </message>
    <message>
        <source>Select a Protected Item to restore:</source>
        <translation>Selecteer het beschermde item dat u wilt herstellen:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Zoeken</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Beschermd item</translation>
    </message>
    <message>
        <source>Backup date</source>
        <translation>Back-updatum</translation>
    </message>
    <message>
        <source>Show items from other devices</source>
        <translation>Items van andere apparaten tonen</translation>
    </message>
    <message>
        <source>Show unknown items</source>
        <translation>Onbekende items tonen</translation>
    </message>
    <message>
        <source>Select items</source>
        <translation>Items selecteren</translation>
    </message>
    <message>
        <source>All items</source>
        <translation>Alle items</translation>
    </message>
    <message>
        <source>Select items...</source>
        <translation>Items selecteren...</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pad</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Grootte</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Gewijzigd</translation>
    </message>
    <message>
        <source>Select an output directory</source>
        <translation>Selecteer een doelmap</translation>
    </message>
    <message>
        <source>Restore as:</source>
        <translation>Herstellen als:</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Bestanden en mappen</translation>
    </message>
    <message>
        <source>Download only, do not save</source>
        <translation>Alleen downloaden, niet opslaan</translation>
    </message>
    <message>
        <source>Program Input</source>
        <translation>Programma-invoer</translation>
    </message>
    <message>
        <source>Select an output directory:</source>
        <translation>Selecteer een doelmap:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Bladeren...</translation>
    </message>
    <message>
        <source>Overwrite existing files</source>
        <translation>Bestaande bestanden overschrijven</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Opdracht:</translation>
    </message>
    <message>
        <source>Process multiple files using:</source>
        <translation>Meerdere bestanden verwerken met:</translation>
    </message>
    <message>
        <source>Multiple commands</source>
        <translation>Meerdere opdrachten</translation>
    </message>
    <message>
        <source>Tar stream</source>
        <translation>Tar-stroom</translation>
    </message>
    <message>
        <source>Progress...</source>
        <translation>Voortgang...</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Er zijn geen opslagkluizen beschikbaar om uit te herstellen.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this Storage Vault.</source>
        <translation>Kan de lijst met momentopnamen niet ophalen uit deze opslagkluis.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this destination!</source>
        <translation>Kan de lijst met momentopnamen niet ophalen van deze bestemming!</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>onbekend</translation>
    </message>
    <message>
        <source>%1 (Device "%2")</source>
        <translation>%1 (apparaat "%2")</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>Nieuwste</translation>
    </message>
    <message>
        <source>%1 snapshot(s)</source>
        <translation>%1 momentopname(n)</translation>
    </message>
    <message>
        <source>Delete backup job</source>
        <translation>Back-uptaak verwijderen</translation>
    </message>
    <message>
        <source>Are you sure you want to remove this backup job?
It will no longer be possible to recover data from this job.</source>
        <translation>Weet u zeker dat u deze back-uptaak wilt verwijderen?
Gegevens uit deze taak kunnen daarna niet meer worden hersteld.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Bestanden verwijderen</translation>
    </message>
    <message>
        <source>Selected %1 items will be deleted permanently, folders with all their contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>De %1 geselecteerde items worden definitief verwijderd, mappen met hun volledige inhoud. Wilt u doorgaan?
Verwijderen kan niet ongedaan worden gemaakt.</translation>
    </message>
    <message>
        <source>The output folder must be a full path.</source>
        <translation>De uitvoermap moet een volledig pad zijn.</translation>
    </message>
    <message>
        <source>The selected item will be deleted permanently, a folder with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Het geselecteerde item wordt definitief verwijderd, een map met al zijn inhoud. Wilt u doorgaan?
Verwijderen kan niet ongedaan worden gemaakt.</translation>
    </message>
    <message>
        <source>The selected folder will be deleted permanently, with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>De geselecteerde map wordt definitief verwijderd, met de volledige inhoud. Wilt u doorgaan?
Verwijderen kan niet ongedaan worden gemaakt.</translation>
    </message>
    <message>
        <source>The selected file will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Het geselecteerde bestand wordt definitief verwijderd. Wilt u doorgaan?
Verwijderen kan niet ongedaan worden gemaakt.</translation>
    </message>
    <message>
        <source>Selected %1 files will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>De %1 geselecteerde bestanden worden definitief verwijderd. Wilt u doorgaan?
Verwijderen kan niet ongedaan worden gemaakt.</translation>
    </message>
    <message>
        <source>deleted item</source>
        <translation>verwijderd item</translation>
    </message>
    <message>
        <source>%1 (deleted)</source>
        <translation>%1 (verwijderd)</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SnapshotTreeWidget</name>
    <message>
        <source>Loading...</source>
        <translation>Laden...</translation>
    </message>
    <message>
        <source>Couldn't retrieve file list for this snapshot!</source>
        <translation>Kan de bestandslijst van deze momentopname niet ophalen!</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SearchResult</name>
    <message>
        <source>Search</source>
        <translation>Zoeken</translation>
    </message>
    <message>
        <source>Restore Selected Files...</source>
        <translation>Geselecteerde bestanden herstellen...</translation>
    </message>
    <message>
        <source>Restore Selected Files</source>
        <translation>Geselecteerde bestanden herstellen</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Bestandsnaam</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>bevat</translation>
    </message>
    <message>
        <source>matches regex</source>
        <translation>komt overeen met reguliere expressie</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>is gelijk aan</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>Hoofdlettergevoelig</translation>
    </message>
    <message>
        <source>File size...</source>
        <translation>Bestandsgrootte...</translation>
    </message>
    <message>
        <source>between</source>
        <translation>tussen</translation>
    </message>
    <message>
        <source>and</source>
        <translation>en</translation>
    </message>
    <message>
        <source>File modification time...</source>
        <translation>Wijzigingstijd van bestand...</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Momentopnamen</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Gewijzigd</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Grootte</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>Bestandspad</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Herstellen</translation>
    </message>
    <message>
        <source>Select a backup to search.</source>
        <translation>Selecteer een back-up om te doorzoeken.</translation>
    </message>
    <message>
        <source>Error loading search results.</source>
        <translation>Fout bij het laden van de zoekresultaten.</translation>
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
        <translation>Sommige mappen konden niet worden doorzocht.</translation>
    </message>
    <message>
        <source>The selected files are from different backups. Select files of one backup to restore.</source>
        <translation>De geselecteerde bestanden komen uit verschillende back-ups. Selecteer bestanden van één back-up om te herstellen.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::BackupWizard</name>
    <message>
        <source>Backup</source>
        <translation>Back-up</translation>
    </message>
    <message>
        <source>Select a Protected Item to back up</source>
        <translation>Selecteer het beschermde item voor de back-up</translation>
    </message>
    <message>
        <source>Select a Storage Vault to back up to</source>
        <translation>Selecteer de opslagkluis voor de back-up</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Geavanceerde opties tonen</translation>
    </message>
    <message>
        <source>Couldn't start the backup.</source>
        <translation>Kan de back-up niet starten.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::ImportWizard</name>
    <message>
        <source>Import</source>
        <translation>Importeren</translation>
    </message>
    <message>
        <source>Import settings from another backup product</source>
        <translation>Instellingen importeren uit een ander back-upproduct</translation>
    </message>
    <message>
        <source>Couldn't retrieve product list for import.</source>
        <translation>Kan de lijst met producten voor importeren niet ophalen.</translation>
    </message>
    <message>
        <source>Couldn't find any compatible backup products to import on this device.</source>
        <translation>Er zijn op dit apparaat geen compatibele back-upproducten gevonden om te importeren.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserDialog</name>
    <message>
        <source>Logs</source>
        <translation>Logboeken</translation>
    </message>
    <message>
        <source>View log</source>
        <translation>Logboek bekijken</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Filter job list</source>
        <translation>Takenlijst filteren</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Vernieuwen</translation>
    </message>
    <message>
        <source>Refresh job list</source>
        <translation>Takenlijst vernieuwen</translation>
    </message>
    <message>
        <source>Any type</source>
        <translation>Alle typen</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Back-up</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Herstellen</translation>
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
        <source>Any status</source>
        <translation>Alle statussen</translation>
    </message>
    <message>
        <source>Any error status</source>
        <translation>Alle foutstatussen</translation>
    </message>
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
        <source>Quota exceeded</source>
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
        <source>My device</source>
        <translation>Mijn apparaat</translation>
    </message>
    <message>
        <source>Any device</source>
        <translation>Alle apparaten</translation>
    </message>
    <message>
        <source>Any Protected Item</source>
        <translation>Alle beschermde items</translation>
    </message>
    <message>
        <source>Any Storage Vault</source>
        <translation>Alle opslagkluizen</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserFrame</name>
    <message>
        <source>Frame</source>
        <translation>Kader</translation>
    </message>
    <message>
        <source>Failed to retrieve job information.</source>
        <translation>Kan de taakgegevens niet ophalen.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserModel</name>
    <message>
        <source>unknown</source>
        <translation>onbekend</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>n.v.t.</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Beschermd item</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Opslagkluis</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Gestart</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Beëindigd</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duur</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Bestanden</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>Mappen</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Grootte</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Geüpload</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Gedownload</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versie</translation>
    </message>
</context>
<context>
    <name>pellory::ProgressBarFrame</name>
    <message>
        <source>Operation</source>
        <translation>Bewerking</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Duur:</translation>
    </message>
    <message>
        <source>ETA:</source>
        <translation>Resterend:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Voortgang:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Snelheid:</translation>
    </message>
    <message>
        <source>Transfer:</source>
        <translation>Overdracht:</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Sluiten</translation>
    </message>
    <message>
        <source>Logs...</source>
        <translation>Logboeken...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Tijd</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Bericht</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annuleren...</translation>
    </message>
    <message>
        <source>Couldn't cancel.</source>
        <translation>Annuleren is niet gelukt.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDataModel</name>
    <message>
        <source>Time</source>
        <translation>Tijd</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Bericht</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDialog</name>
    <message>
        <source>Report</source>
        <translation>Rapport</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Opslaan</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Opslaan...</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>Naar klembord kopiëren</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Vernieuwen</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Gebruikersnaam:</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Accountnaam:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Total Size:</source>
        <translation>Totale grootte:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>Files:</source>
        <translation>Bestanden:</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>Gestart:</translation>
    </message>
    <message>
        <source>Directories:</source>
        <translation>Mappen:</translation>
    </message>
    <message>
        <source>Stopped:</source>
        <translation>Gestopt:</translation>
    </message>
    <message>
        <source>Uploaded:</source>
        <translation>Geüpload:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Duur:</translation>
    </message>
    <message>
        <source>Downloaded:</source>
        <translation>Gedownload:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Beschermd item:</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Apparaat:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Opslagkluis:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versie:</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pad</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Grootte</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Gewijzigd</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Bestanden</translation>
    </message>
    <message>
        <source>Failed to load detail for this job.</source>
        <translation>Kan de details van deze taak niet laden.</translation>
    </message>
    <message>
        <source>Username: %1</source>
        <translation>Gebruikersnaam: %1</translation>
    </message>
    <message>
        <source>Type: %1</source>
        <translation>Type: %1</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Status: %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Gestart: %1</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Gestopt: %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Duur: %1</translation>
    </message>
    <message>
        <source>Protected Item: %1</source>
        <translation>Beschermd item: %1</translation>
    </message>
    <message>
        <source>Storage Vault: %1</source>
        <translation>Opslagkluis: %1</translation>
    </message>
    <message>
        <source>Account Name: %1</source>
        <translation>Accountnaam: %1</translation>
    </message>
    <message>
        <source>Total Size: %1</source>
        <translation>Totale grootte: %1</translation>
    </message>
    <message>
        <source>Files: %1</source>
        <translation>Bestanden: %1</translation>
    </message>
    <message>
        <source>Directories: %1</source>
        <translation>Mappen: %1</translation>
    </message>
    <message>
        <source>Uploaded: %1</source>
        <translation>Geüpload: %1</translation>
    </message>
    <message>
        <source>Downloaded: %1</source>
        <translation>Gedownload: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Apparaat: %1</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Versie: %1</translation>
    </message>
    <message>
        <source>Could not save the report to %1.</source>
        <translation>Kan het rapport niet opslaan in %1.</translation>
    </message>
    <message>
        <source>Save report as...</source>
        <translation>Rapport opslaan als...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Tekstbestanden (*.txt)</translation>
    </message>
    <message>
        <source>Report copied to clipboard.</source>
        <translation>Rapport naar klembord gekopieerd.</translation>
    </message>
    <message>
        <source>This snapshot is no longer in the Storage Vault: files were deleted from it later, and a new snapshot without them took its place, or the whole snapshot was deleted.</source>
        <translation>Deze momentopname staat niet meer in de opslagkluis: later zijn er bestanden uit verwijderd en heeft een nieuwe momentopname zonder die bestanden haar plaats ingenomen, of de hele momentopname is verwijderd.</translation>
    </message>
    <message>
        <source>The snapshot that took its place holds the files that were kept.</source>
        <translation>De momentopname die haar plaats innam, bevat de behouden bestanden.</translation>
    </message>
    <message>
        <source>Show Its Files</source>
        <translation>Haar bestanden tonen</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation>Kader</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Taken</translation>
    </message>
    <message>
        <source>Edit settings</source>
        <translation>Instellingen bewerken</translation>
    </message>
    <message>
        <source>Backup now</source>
        <translation>Nu back-up maken</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Geschiedenis</translation>
    </message>
</context>
<context>
    <name>RegisterDeviceDialog</name>
    <message>
        <source>New Device</source>
        <translation>Nieuw apparaat</translation>
    </message>
    <message>
        <source>This new device must be registered into your backup account.

Enter a name for the new device:</source>
        <translation>Dit nieuwe apparaat moet in uw back-upaccount worden geregistreerd.

Voer een naam in voor het nieuwe apparaat:</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Apparaatnaam</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registreren</translation>
    </message>
</context>
<context>
    <name>UserSettingsDialog</name>
    <message>
        <source>Unlock automatically at startup for %1 on this computer</source>
        <translation>Automatisch ontgrendelen bij het opstarten voor %1 op deze computer</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Allow ## to browse file names</source>
        <translation>## toestaan bestandsnamen te bekijken</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Wijzigen...</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Verbinding verbreken</translation>
    </message>
    <message>
        <source>Receive backup reports</source>
        <translation>Back-uprapporten ontvangen</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>E-mailadres:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Taal:</translation>
    </message>
    <message>
        <source>Timezone:</source>
        <translation>Tijdzone:</translation>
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
        <source>Connection</source>
        <translation>Verbinding</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Voorkeuren</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Accountnaam:</translation>
    </message>
    <message>
        <source>Lock...</source>
        <translation>Vergrendelen...</translation>
    </message>
    <message>
        <source>Allow ## to reset my password</source>
        <translation>## toestaan mijn wachtwoord opnieuw in te stellen</translation>
    </message>
    <message>
        <source>Unlock automatically at startup</source>
        <translation>Automatisch ontgrendelen bij het opstarten</translation>
    </message>
    <message>
        <source>Allow %1 to reset my password</source>
        <translation>%1 toestaan mijn wachtwoord opnieuw in te stellen</translation>
    </message>
    <message>
        <source>Allow %1 to view file names</source>
        <translation>%1 toestaan bestandsnamen te bekijken</translation>
    </message>
    <message>
        <source>Couldn't change whether file names may be viewed.</source>
        <translation>Kon niet wijzigen of bestandsnamen mogen worden bekeken.</translation>
    </message>
    <message>
        <source>Couldn't change whether the application unlocks automatically.</source>
        <translation>Kon niet wijzigen of de toepassing automatisch ontgrendelt.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>Wilt u doorgaan?</translation>
    </message>
    <message>
        <source>Scheduled backups will no longer run in the background.</source>
        <translation>Geplande back-ups worden niet langer op de achtergrond uitgevoerd.</translation>
    </message>
    <message>
        <source>Scheduled backups will still run in the background.</source>
        <translation>Geplande back-ups blijven op de achtergrond uitgevoerd worden.</translation>
    </message>
    <message>
        <source>This action will disconnect you from the server.</source>
        <translation>Met deze actie verbreekt u de verbinding met de server.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Met deze actie wordt de toepassing vergrendeld, zodat uw wachtwoord nodig is om haar te openen.</translation>
    </message>
</context>
<context>
    <name>HeldChangesBox</name>
    <message>
        <source>Some of your changes have not been saved to the server yet.</source>
        <translation>Sommige van uw wijzigingen zijn nog niet op de server opgeslagen.</translation>
    </message>
    <message>
        <source>Send them now, keep them on this computer to be sent the next time you sign in to this account on this server, or discard them?</source>
        <translation>Nu verzenden, op deze computer bewaren om ze te verzenden wanneer u zich de volgende keer bij dit account op deze server aanmeldt, of verwerpen?</translation>
    </message>
    <message>
        <source>They could not be sent.</source>
        <translation>Ze konden niet worden verzonden.</translation>
    </message>
    <message>
        <source>Send now</source>
        <translation>Nu verzenden</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Bewaren</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Verwerpen</translation>
    </message>
    <message>
        <source>Couldn't keep your changes on this computer.</source>
        <translation>Uw wijzigingen konden niet op deze computer worden bewaard.</translation>
    </message>
</context>
<context>
    <name>DashboardFrame</name>
    <message>
        <source>Quota</source>
        <translation>Quotum</translation>
    </message>
    <message>
        <source>News</source>
        <translation>Nieuws</translation>
    </message>
    <message>
        <source>Couldn't load news</source>
        <translation>Nieuws kon niet worden geladen</translation>
    </message>
    <message>
        <source>Want to protect more data?</source>
        <translation>Wilt u meer gegevens beschermen?</translation>
    </message>
    <message>
        <source>Add a new Protected Item</source>
        <translation>Een nieuw beschermd item toevoegen</translation>
    </message>
    <message>
        <source>Protecting %1 of %2 allowed</source>
        <translation>Beschermt %1 van %2 toegestaan</translation>
    </message>
    <message>
        <source>Protecting %1 devices of %2 allowed</source>
        <translation>Beschermt %1 apparaten van %2 toegestaan</translation>
    </message>
    <message>
        <source>Storing %1 of %2 allowed</source>
        <translation>Slaat %1 op van %2 toegestaan</translation>
    </message>
    <message>
        <source>You have no Protected Items!
Get started by adding one</source>
        <translation>U hebt geen beschermde items!
Begin door er een toe te voegen</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Dashboard</translation>
    </message>
</context>
<context>
    <name>UserChangePasswordDialog</name>
    <message>
        <source>Change password</source>
        <translation>Wachtwoord wijzigen</translation>
    </message>
    <message>
        <source>Current password is incorrect</source>
        <translation>Het huidige wachtwoord is onjuist</translation>
    </message>
    <message>
        <source>Current password:</source>
        <translation>Huidig wachtwoord:</translation>
    </message>
    <message>
        <source>Failed to change password.</source>
        <translation>Het wachtwoord kon niet worden gewijzigd.</translation>
    </message>
    <message>
        <source>New password must be at least 8 characters</source>
        <translation>Het nieuwe wachtwoord moet minstens 8 tekens lang zijn</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>Nieuw wachtwoord:</translation>
    </message>
    <message>
        <source>Re-enter password:</source>
        <translation>Wachtwoord herhalen:</translation>
    </message>
    <message>
        <source>Re-entered password does not match</source>
        <translation>Het herhaalde wachtwoord komt niet overeen</translation>
    </message>
    <message>
        <source>The application will log out after changing password.</source>
        <translation>De toepassing meldt zich af nadat het wachtwoord is gewijzigd.</translation>
    </message>
    <message>
        <source>Working, please wait...</source>
        <translation>Bezig, even geduld...</translation>
    </message>
</context>
</TS>
