<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hr_HR" sourcelanguage="en_US">
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Pokretanje pomoćnog programa nije uspjelo: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Pogreška</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Komponenta aplikacije nije pronađena!</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Veza s lokalnom uslugom je izgubljena.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Aplikaciju nije moguće ponovno pokrenuti.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Ova radnja zaključava aplikaciju, pa će za otvaranje biti potrebna vaša lozinka.</translation>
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
        <translation>Nedjelja</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Ponedjeljak</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Utorak</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Srijeda</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Četvrtak</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Petak</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Subota</translation>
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
        <translation>%1 u %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Jučer</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Danas u %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Jučer u %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Neispravan odgovor poslužitelja.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>Korisničko ime se ne podudara.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Spremanje promjena na poslužitelj nije uspjelo!</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Uspjeh</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>U tijeku</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>U tijeku (nastavljeno)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Isteklo vrijeme</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Upozorenje</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Pogreška</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Kvota prekoračena</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Propušteno</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Otkazano</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Preskočeno</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Napušteno</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Nepoznato (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sigurnosna kopija</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Vraćanje</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Čišćenje</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Otključavanje</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Brisanje</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Mjerenje</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Ažuriranje</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Uvoz</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Ponovno indeksiranje</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Provjera</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Zauvijek zadrži sve sigurnosne kopije</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Novi Storage Vault (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Svaki sat</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Dnevno</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Tjedno</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mjesečno</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Samo jednom</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodično</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 minuta nakon punog sata</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Svaki %1 u %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Svaki mjesec, %1 u %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>Svakih %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>pomaknuto za %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Novi raspored (%1)</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Okvir</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Pokreni</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Naredba</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Prije</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Poslije</translation>
    </message>
</context>
<context>
    <name>PrePostCommandEditorDialog</name>
    <message>
        <source>Command</source>
        <translation>Naredba</translation>
    </message>
    <message>
        <source>Run at:</source>
        <translation>Pokreni:</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>Prije zadatka</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>Nakon zadatka</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Naredba:</translation>
    </message>
</context>
<context>
    <name>BackupJobAdvancedOptionsWidget</name>
    <message>
        <source>Form</source>
        <translation>Obrazac</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Preskoči ako se već izvodi</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Preskoči ovu zakazanu sigurnosnu kopiju ako se za isti Protected Item i Storage Vault već izvodi druga.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Otkaži ako se još izvodi nakon:</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Sati</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minute</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>Ograniči brzinu Storage Vaulta:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Ograniči sigurnosnu kopiju na 1 dretvu diska</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Radije privremene datoteke umjesto RAM-a (sporije)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Dopusti uspjeh sigurnosne kopije bez datoteka</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Raspored</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Svaki sat</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Dnevno</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Tjedno</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mjesečno</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Samo jednom</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodično</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Minuta nakon punog sata:</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Sat:</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>Dan u tjednu:</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Ned</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Pon</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Uto</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Sri</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Čet</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Pet</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sub</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>Dan u mjesecu:</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Datum (samo jednom):</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Učestalost:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Pomak:</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> minuta</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Sljedeće</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nema</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>Općenito</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Vrijeme</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Naredba</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Naziv:</translation>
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
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Opis</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Pokreni i:</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>Pri pokretanju računala</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>Pri pokretanju računala, ako je zadnji zadatak propušten</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>nepoznato</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Raspored</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Raspon zadržavanja</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Raspon</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>Zadnjih [...] sigurnosnih kopija</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Sve sigurnosne kopije u zadnjih [...]</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Sve sigurnosne kopije novije od datuma</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Jedna kopija dnevno, za zadnjih [...] dana</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Jedna kopija tjedno, za zadnjih [...] tjedana</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Jedna kopija mjesečno, za zadnjih [...] mjeseci</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Sigurnosne kopije:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Dani:</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Tjedni:</translation>
    </message>
    <message>
        <source>every</source>
        <translation>svaki</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Mjeseci:</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>na dan</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>nedjelja</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>ponedjeljak</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>utorak</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>srijeda</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>četvrtak</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>petak</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>subota</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Pravila zadržavanja</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Zadržavanje</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Zadrži sve sigurnosne kopije zauvijek</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Zadrži samo...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Raspon</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Sign in</source>
        <translation>Prijava</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Prijavljeni ste kao %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Niste prijavljeni</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Prikaži sučelje...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Izlaz</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Pokretanje...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Stavka %2 (%3) od %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 pogreška(e)</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Stavka %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Otkazivanje...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>U tijeku...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Nije uspjelo (izlazni kod %1)</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Zaštićena stavka</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Općenito</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Stavke</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Naredbe</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Raspored</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Zadržavanje</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Naziv:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Vrsta:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Naziv</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Spremište</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Pravilo</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Vrati na zadano</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Uredi...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>Prilagođena pravila zadržavanja zamjenjuju zadano pravilo spremišta.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>Ovu zaštićenu stavku nije moguće učitati.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Nepoznata vrsta zaštićene stavke '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>nepoznato</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(zadano)</translation>
    </message>
</context>
<context>
    <name>FileEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Putanja</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Mogućnosti:</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Snimka datotečnog sustava</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Uvijek ponovno pregledaj nepromijenjene datoteke</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Potvrđujem da su EFS ključevi izvezeni</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Odaberi stavke...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Dodaj jednu datoteku...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Isključi...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Dodaj jednu mapu...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Prijava na mrežni dijeljeni resurs</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Uključi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Isključi</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>Isključi (regularni izraz)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Mrežne vjerodajnice</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Prijava na %1 kao korisnik '%2'</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Odaberi...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Odaberite datoteke i mape za sigurnosnu kopiju:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Mogućnosti</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>Pregledaj UNC putanju</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Prikaži skrivene datoteke</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Izračunavanje veličine...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>Približno %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>Manje od %1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>Više od %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Unesite putanju:</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Mreža</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Mrežni resurs:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Korisničko ime:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Lozinka:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Poništi</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Isključi</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Isključi...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Regularni izraz</translation>
    </message>
</context>
<context>
    <name>StdoutEngineFrame</name>
    <message>
        <source>Command:</source>
        <translation>Naredba:</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>Radna mapa:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Spremi kao:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(zadano)</translation>
    </message>
</context>
<context>
    <name>SystemStateEngineFrame</name>
    <message>
        <source>Spool volume:</source>
        <translation>Volumen za međuspremnik:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Zadano (C:\)</translation>
    </message>
</context>
<context>
    <name>WindowsSystemEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Vrsta</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Vrijednost</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>Volumen za međuspremnik:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Zadano (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Dodaj volumen...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Dodaj sve kritične volumene</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Volumen %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Unesite volumen:</translation>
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
