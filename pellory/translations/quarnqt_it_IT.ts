<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="en_US">
<context>
    <name>IconButton</name>
    <message>
        <source>Add</source>
        <translation>Aggiungi</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Rimuovi</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifica</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
</context>
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Impossibile avviare il programma ausiliario: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Impossibile trovare un componente dell'applicazione!</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Connessione al servizio locale persa.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Impossibile riavviare l'applicazione.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Questa azione blocca l'applicazione: per aprirla servirà la password.</translation>
    </message>
    <message>
        <source>The local service did not answer in time.</source>
        <translation>Il servizio locale non ha risposto in tempo.</translation>
    </message>
    <message>
        <source>No answer came within %1 seconds.</source>
        <translation>Nessuna risposta è arrivata entro %1 secondi.</translation>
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
        <translation>Domenica</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Lunedì</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Martedì</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mercoledì</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Giovedì</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Venerdì</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Sabato</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1°</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1°</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1°</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1°</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 alle %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Ieri</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 il %2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 nel %2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Oggi alle %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Ieri alle %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Risposta del server non valida.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>Il nome utente non corrisponde.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Impossibile salvare le modifiche sul server!</translation>
    </message>
    <message>
        <source>Storage Vault "%1"</source>
        <translation>Archivio "%1"</translation>
    </message>
    <message>
        <source>Protected Item "%1"</source>
        <translation>Elemento protetto "%1"</translation>
    </message>
    <message>
        <source>Account settings</source>
        <translation>Impostazioni account</translation>
    </message>
    <message>
        <source>The server's current profile could not be fetched, so your changes were not sent.</source>
        <translation>Impossibile recuperare il profilo attuale dal server, quindi le modifiche non sono state inviate.</translation>
    </message>
    <message>
        <source>The profile was changed elsewhere twice while your changes were being sent.</source>
        <translation>Il profilo è stato modificato altrove due volte durante l'invio delle modifiche.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your rename was not saved.</source>
        <translation>%1 è stato eliminato su un altro computer; la tua modifica del nome non è stata salvata.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your changes to it were not saved.</source>
        <translation>%1 è stato eliminato su un altro computer; le tue modifiche non sono state salvate.</translation>
    </message>
    <message>
        <source>%1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>%1 è stato modificato su un altro computer; quella modifica è stata mantenuta e la tua non è stata salvata.</translation>
    </message>
    <message>
        <source>Your account settings were changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Le impostazioni del tuo account sono state modificate su un altro computer; quella modifica è stata mantenuta e la tua non è stata salvata.</translation>
    </message>
    <message>
        <source>Storage Vault "%1" was deleted on another computer; your schedule for it was not saved.</source>
        <translation>L'archivio "%1" è stato eliminato su un altro computer; la tua pianificazione verso di esso non è stata salvata.</translation>
    </message>
    <message>
        <source>Your account settings</source>
        <translation>Le impostazioni del tuo account</translation>
    </message>
    <message>
        <source>The schedule of "%1" was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>La pianificazione di "%1" è stata modificata su un altro computer; quella modifica è stata mantenuta e la tua non è stata salvata.</translation>
    </message>
    <message>
        <source>A retention range of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Un intervallo di conservazione di %1 è stato modificato su un altro computer; quella modifica è stata mantenuta e la tua non è stata salvata.</translation>
    </message>
    <message>
        <source>An e-mail address in your account settings was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Un indirizzo e-mail nelle impostazioni del tuo account è stato modificato su un altro computer; quella modifica è stata mantenuta e la tua non è stata salvata.</translation>
    </message>
    <message>
        <source>A command run before or after backups of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Un comando eseguito prima o dopo i backup di %1 è stato modificato su un altro computer; quella modifica è stata mantenuta e la tua non è stata salvata.</translation>
    </message>
    <message>
        <source>A time of the schedule "%1" that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Un orario della pianificazione "%1" che hai rimosso è stato modificato su un altro computer; è stato mantenuto come modificato lì.</translation>
    </message>
    <message>
        <source>An entry of %1 that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Una voce di %1 che hai rimosso è stata modificata su un altro computer; è stata mantenuta come modificata lì.</translation>
    </message>
    <message>
        <source>An entry you removed from your account settings was changed on another computer; it was kept as changed there.</source>
        <translation>Una voce che hai rimosso dalle impostazioni dell'account è stata modificata su un altro computer; è stata mantenuta come modificata lì.</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Riuscito</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>In esecuzione</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>In esecuzione (ripreso)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Tempo scaduto</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Quota superata</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Mancato</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annullato</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Saltato</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Abbandonato</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Sconosciuto (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Ripristino</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Pulizia</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Sblocco</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminazione</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Misurazione</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aggiornamento</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importazione</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Reindicizzazione</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verifica</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Conserva tutti i backup per sempre</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Nuovo archivio (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Ogni ora</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Giornaliero</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Settimanale</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensile</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Una sola volta</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodico</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 minuto/i dopo l'ora</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Ogni %1 alle %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Ogni mese, il %1 alle %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>Ogni %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>scostato di %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Nuova pianificazione (%1)</translation>
    </message>
    <message>
        <source>New Protected Item (%1)</source>
        <translation>Nuovo elemento protetto (%1)</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected; restore its folder instead.</source>
        <translation>Il nome file %1 contiene un a capo e non può essere selezionato; ripristinare invece la sua cartella.</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected for removal.</source>
        <translation>Il nome file %1 contiene un a capo e non può essere selezionato per la rimozione.</translation>
    </message>
    <message>
        <source>The password holds a line break and cannot be passed on.</source>
        <translation>La password contiene un a capo e non può essere trasmessa.</translation>
    </message>
    <message>
        <source>%1 backup job(s)</source>
        <translation>%1 backup</translation>
    </message>
    <message>
        <source>Backup jobs since %1</source>
        <translation>Backup dal %1</translation>
    </message>
    <message>
        <source>%1 day(s)</source>
        <translation>%1 giorno/i</translation>
    </message>
    <message>
        <source>%1 week(s)</source>
        <translation>%1 settimana/e</translation>
    </message>
    <message>
        <source>%1 month(s)</source>
        <translation>%1 mese/i</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(nessuno)</translation>
    </message>
    <message>
        <source>One backup daily, for the last %1 day(s)</source>
        <translation>Un backup al giorno, per gli ultimi %1 giorni</translation>
    </message>
    <message>
        <source>One backup monthly on the %2, for the last %1 month(s)</source>
        <translation>Un backup al mese il %2, per gli ultimi %1 mesi</translation>
    </message>
    <message>
        <source>One backup weekly every %2, for the last %1 week(s)</source>
        <translation>Un backup alla settimana ogni %2, per le ultime %1 settimane</translation>
    </message>
    <message>
        <source>Keep nothing (WARNING)</source>
        <translation>Non conservare nulla (ATTENZIONE)</translation>
    </message>
    <message>
        <source>Keep %1</source>
        <translation>Conserva: %1</translation>
    </message>
    <message>
        <source>Keep (%1 rules)</source>
        <translation>Conserva (%1 regole)</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>File e cartelle</translation>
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
        <translation>Output del programma</translation>
    </message>
    <message>
        <source>Windows Server System State</source>
        <translation>Stato del sistema di Windows Server</translation>
    </message>
    <message>
        <source>Windows System Backup</source>
        <translation>Backup di sistema Windows</translation>
    </message>
    <message>
        <source>Application-Aware Writer</source>
        <translation>Writer compatibile con le applicazioni</translation>
    </message>
    <message>
        <source>Microsoft Hyper-V</source>
        <translation>Microsoft Hyper-V</translation>
    </message>
    <message>
        <source>Disk Image</source>
        <translation>Immagine disco</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>Non ancora salvato</translation>
    </message>
    <message>
        <source>Your changes are not on the server yet: they are sent when it answers again.</source>
        <translation>Le modifiche non sono ancora sul server: vengono inviate quando risponde di nuovo.</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Riquadro</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Esegui</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Prima</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Dopo</translation>
    </message>
</context>
<context>
    <name>PrePostCommandEditorDialog</name>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>Run at:</source>
        <translation>Esegui:</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>Prima dell'attività</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>Dopo l'attività</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Comando:</translation>
    </message>
</context>
<context>
    <name>BackupJobAdvancedOptionsWidget</name>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Salta se già in esecuzione</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Salta questo backup pianificato se un altro backup è già in esecuzione per lo stesso elemento protetto e lo stesso archivio.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Annulla se ancora in esecuzione dopo:</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Ore</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minuti</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>Limita la velocità dell'archivio:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> MB/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Limita il backup a 1 thread del disco</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Preferisci file temporanei alla RAM (più lento)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Consenti il successo di un backup senza file</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Pianificazione</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Ogni ora</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Giornaliero</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Settimanale</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensile</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Una sola volta</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Periodico</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Minuti dopo l'ora:</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Ora:</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>Giorno della settimana:</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Dom</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Lun</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Mar</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Mer</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Gio</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Ven</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sab</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>Giorno del mese:</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Data (una sola volta):</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Frequenza:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Scostamento:</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> minuto/i</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Prossima</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nessuna</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>Generale</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Orario</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Elemento protetto:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Archivio:</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Descrizione</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Esegui anche:</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>All'avvio del PC</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>All'avvio del PC, se l'ultimo processo è stato saltato</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>sconosciuto</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Pianificazione</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Intervallo di conservazione</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Intervallo</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>Ultimi [...] backup</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Tutti i backup degli ultimi [...]</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Tutti i backup successivi a una data</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Un backup al giorno, per gli ultimi [...] giorni</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Un backup a settimana, per le ultime [...] settimane</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Un backup al mese, per gli ultimi [...] mesi</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Backup:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Data:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Giorni:</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Settimane:</translation>
    </message>
    <message>
        <source>every</source>
        <translation>ogni</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Mesi:</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>il giorno</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>domenica</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>lunedì</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>martedì</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>mercoledì</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>giovedì</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>venerdì</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>sabato</translation>
    </message>
    <message>
        <source>Choose at least one day, week or month.</source>
        <translation>Scegli almeno un giorno, una settimana o un mese.</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Criterio di conservazione</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Conservazione</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Conserva tutti i backup per sempre</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Conserva solo...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Intervallo</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>The server did not accept this user name and password.</source>
        <translation>Il server non ha accettato questo nome utente e questa password.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Accedi</translation>
    </message>
    <message>
        <source>Only an administrator of this computer can sign it in to another account.</source>
        <translation>Solo un amministratore di questo computer può collegarlo a un altro account.</translation>
    </message>
    <message>
        <source>Too many wrong passwords were tried from your account on this computer. Please try again in a few minutes.</source>
        <translation>Sono state provate troppe password errate dal tuo account su questo computer. Riprova tra qualche minuto.</translation>
    </message>
    <message>
        <source>Since the update, each account of this computer chooses automatic unlocking for itself. To unlock automatically again, sign in and turn it on in your account settings.</source>
        <translation>Dall'aggiornamento, ogni account di questo computer sceglie da sé lo sblocco automatico. Per sbloccare di nuovo automaticamente, accedi e attivalo nelle impostazioni del tuo account.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nome utente</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Server</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registrati</translation>
    </message>
    <message>
        <source>&amp;Sign in</source>
        <translation>&amp;Accedi</translation>
    </message>
    <message>
        <source>&amp;Signing in...</source>
        <translation>&amp;Accesso in corso...</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Mostra opzioni avanzate</translation>
    </message>
    <message>
        <source>Couldn't log in.</source>
        <translation>Impossibile accedere.</translation>
    </message>
    <message>
        <source>This computer was signed out. Sign in again to go on backing it up.</source>
        <translation>È stata chiusa la sessione di questo computer. Accedi di nuovo per continuare a eseguirne il backup.</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Accesso effettuato come %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Accesso non effettuato</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Mostra interfaccia...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Esci</translation>
    </message>
    <message>
        <source>Your changes wait to be sent to the server.</source>
        <translation>Le modifiche attendono di essere inviate al server.</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Avvio...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Elemento %2 (%3) di %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 errore/i</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Elemento %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annullamento...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>In corso...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Non riuscito (codice di uscita %1)</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annullato</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>1 errore</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>%1 errori</translation>
    </message>
    <message>
        <source>Sent %1, Received %2</source>
        <translation>Inviati %1, ricevuti %2</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Elemento protetto</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Generale</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Elementi</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Comandi</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Pianificazione</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Conservazione</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tipo:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Archivio</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Criterio</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Ripristina predefinito</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Modifica...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>I criteri di conservazione personalizzati sostituiscono il criterio predefinito dell'archivio.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>Impossibile caricare questo elemento protetto.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Tipo di elemento protetto non riconosciuto '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>sconosciuto</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(predefinito)</translation>
    </message>
</context>
<context>
    <name>FileEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Percorso</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Opzioni:</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Crea snapshot del file system</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Rianalizza sempre i file non modificati</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Confermo che le chiavi EFS sono esportate</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Scegli elementi...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Aggiungi singolo file...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Escludi...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Aggiungi singola cartella...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Accedi alla condivisione di rete</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Includi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Escludi</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>Escludi (espressione regolare)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Credenziali di rete</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Accedi a %1 come utente '%2'</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Seleziona...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Seleziona file e cartelle da salvare:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opzioni</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>Sfoglia percorso UNC</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Mostra file nascosti</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Calcolo della dimensione...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>Circa %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>Meno di %1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>Oltre %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Inserisci il percorso:</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Rete</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Condivisione di rete:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nome utente:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reimposta</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Escludi</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Escludi...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Espressione regolare</translation>
    </message>
    <message>
        <source>Enter a path or a pattern to exclude.</source>
        <translation>Inserisci un percorso o un modello da escludere.</translation>
    </message>
    <message>
        <source>e.g.
- single-file.doc
- path/to/a/single-file.doc
- .cache
- /var/tmp
- *.avi
- download.r[0-9][0-9]</source>
        <translation>es.
- file-singolo.doc
- percorso/di/file-singolo.doc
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
        <translation>Comando:</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>Cartella di lavoro:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Salva come:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(predefinito)</translation>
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
        <translation>Volume di spool:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Predefinito (C:\)</translation>
    </message>
</context>
<context>
    <name>WindowsSystemEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valore</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>Volume di spool:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Predefinito (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Aggiungi volume...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Aggiungi tutti i volumi critici</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Volume %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Inserisci il volume:</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Not yet run</source>
        <translation>Non ancora eseguito</translation>
    </message>
    <message>
        <source>No schedule</source>
        <translation>Nessuna pianificazione</translation>
    </message>
    <message>
        <source>Next %1</source>
        <translation>Prossimo %1</translation>
    </message>
    <message>
        <source>Uninitialized</source>
        <translation>Non inizializzato</translation>
    </message>
    <message>
        <source>Storing %1 / %2</source>
        <translation>Memorizza %1 / %2</translation>
    </message>
    <message>
        <source>Storing %1</source>
        <translation>Memorizza %1</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Connesso</translation>
    </message>
    <message>
        <source>Protecting %1</source>
        <translation>Protegge %1</translation>
    </message>
    <message>
        <source>Couldn't save changes.</source>
        <translation>Impossibile salvare le modifiche.</translation>
    </message>
    <message>
        <source>Your changes are kept on this computer. Retry now, or they are sent with the next save.</source>
        <translation>Le tue modifiche sono conservate su questo computer. Riprova ora, oppure verranno inviate con il prossimo salvataggio.</translation>
    </message>
    <message>
        <source>Saving changes...</source>
        <translation>Salvataggio delle modifiche...</translation>
    </message>
    <message>
        <source>Refreshing details...</source>
        <translation>Aggiornamento dei dettagli...</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Operazione</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the Protected Item "%1"?</source>
        <translation>Vuoi davvero rimuovere l'elemento protetto "%1"?</translation>
    </message>
    <message>
        <source>Backup Options</source>
        <translation>Opzioni di backup</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the storage vault "%1"?</source>
        <translation>Vuoi davvero rimuovere l'archivio "%1"?</translation>
    </message>
    <message>
        <source>Removing a storage vault will make it impossible to restore data!</source>
        <translation>Rimuovendo un archivio sarà impossibile ripristinarne i dati!</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Nessun archivio disponibile per il ripristino.</translation>
    </message>
    <message>
        <source>The help site has opened in your web browser.</source>
        <translation>Il sito della guida è stato aperto nel browser web.</translation>
    </message>
    <message>
        <source>Some of your changes were not saved.</source>
        <translation>Alcune modifiche non sono state salvate.</translation>
    </message>
    <message>
        <source>These settings were changed elsewhere while you edited them. The other change was kept:</source>
        <translation>Queste impostazioni sono state modificate altrove mentre le modificavi. È stata mantenuta l'altra modifica:</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Ripristino</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Cronologia</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Guida</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Panoramica</translation>
    </message>
    <message>
        <source>Protected Items</source>
        <translation>Elementi protetti</translation>
    </message>
    <message>
        <source>Add Protected Item</source>
        <translation>Aggiungi elemento protetto</translation>
    </message>
    <message>
        <source>Storage Vaults</source>
        <translation>Archivi</translation>
    </message>
    <message>
        <source>Add Storage Vault</source>
        <translation>Aggiungi archivio</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Dispositivi</translation>
    </message>
    <message>
        <source>Account...</source>
        <translation>Account...</translation>
    </message>
    <message>
        <source>Change account settings</source>
        <translation>Modifica le impostazioni dell'account</translation>
    </message>
    <message>
        <source>Scan for other installed products</source>
        <translation>Cerca altri prodotti installati</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Software</translation>
    </message>
    <message>
        <source>Version %1 "%2"</source>
        <translation>Versione %1 «%2»</translation>
    </message>
    <message>
        <source>Refreshing...</source>
        <translation>Aggiornamento...</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Importa...</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avanzate</translation>
    </message>
    <message>
        <source>Apply retention rules now</source>
        <translation>Applica ora le regole di conservazione</translation>
    </message>
    <message>
        <source>Backup...</source>
        <translation>Backup...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Elimina...</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Modifica...</translation>
    </message>
    <message>
        <source>Export configuration</source>
        <translation>Esporta configurazione</translation>
    </message>
    <message>
        <source>Rebuild indexes</source>
        <translation>Ricostruisci indici</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>Ripristina...</translation>
    </message>
</context>
<context>
    <name>ISourceEngine</name>
    <message>
        <source>All databases are already selected for backup.
        To select a single database, first remove the "All database items" entry.</source>
        <translation>Tutti i database sono già selezionati per il backup.
        Per selezionare un solo database, rimuovi prima la voce "Tutti gli elementi del database".</translation>
    </message>
    <message>
        <source>Enter a single database table name:</source>
        <translation>Inserisci il nome di una tabella del database:</translation>
    </message>
    <message>
        <source>All databases are already selected for backup.
To select a single database, first remove the "All database items" entry.</source>
        <translation>Tutti i database sono già selezionati per il backup.
Per selezionare un singolo database, rimuovere prima la voce "Tutti gli elementi del database".</translation>
    </message>
</context>
<context>
    <name>MySQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Choose databases...</source>
        <translation>Scegli database...</translation>
    </message>
    <message>
        <source>Choose databases</source>
        <translation>Scegli database</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Aggiungi tutti gli elementi del database</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Aggiungi un elemento per nome...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Includi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Escludi</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Tutti gli elementi del database</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Database '%1'</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nome utente:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Autenticazione</translation>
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
        <translation>Connessione</translation>
    </message>
    <message>
        <source>Isolation:</source>
        <translation>Isolamento:</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predefinito</translation>
    </message>
    <message>
        <source>Transaction (InnoDB)</source>
        <translation>Transazione (InnoDB)</translation>
    </message>
    <message>
        <source>Lock tables (InnoDB, MyISAM)</source>
        <translation>Blocca tabelle (InnoDB, MyISAM)</translation>
    </message>
    <message>
        <source>No isolation</source>
        <translation>Nessun isolamento</translation>
    </message>
    <message>
        <source>Custom mysqldump path:</source>
        <translation>Percorso personalizzato di mysqldump:</translation>
    </message>
    <message>
        <source>Extra parameters:</source>
        <translation>Parametri aggiuntivi:</translation>
    </message>
    <message>
        <source>Spool to disk</source>
        <translation>Accoda su disco</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avanzate</translation>
    </message>
    <message>
        <source>A warning occurred while loading this MySQL backup.</source>
        <translation>Si è verificato un avviso durante il caricamento di questo backup MySQL.</translation>
    </message>
    <message>
        <source>Unknown MySQL isolation mode: %1</source>
        <translation>Modalità di isolamento MySQL sconosciuta: %1</translation>
    </message>
    <message>
        <source>Select a custom mysqldump binary...</source>
        <translation>Seleziona un eseguibile mysqldump personalizzato...</translation>
    </message>
</context>
<context>
    <name>MSSQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Scegli tabelle...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Aggiungi tutti gli elementi del database</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Aggiungi un elemento per nome...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Includi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Escludi</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Tutti gli elementi del database</translation>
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
        <translation>Nome istanza</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Autenticazione:</translation>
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
        <translation>Nome utente</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Backup type:</source>
        <translation>Tipo di backup:</translation>
    </message>
    <message>
        <source>Full (copy only)</source>
        <translation>Completo (solo copia)</translation>
    </message>
    <message>
        <source>Full (base image)</source>
        <translation>Completo (immagine di base)</translation>
    </message>
    <message>
        <source>Differential increment</source>
        <translation>Incremento differenziale</translation>
    </message>
    <message>
        <source>Log (truncating)</source>
        <translation>Log (con troncamento)</translation>
    </message>
    <message>
        <source>Log (no truncation)</source>
        <translation>Log (senza troncamento)</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Scegli tabelle...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nome</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Aggiungi tutti gli elementi del database</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Aggiungi un elemento per nome...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Includi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Escludi</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Tutti gli elementi del database</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Database '%1'</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modalità:</translation>
    </message>
    <message>
        <source>EDB and logs, truncate ("FULL")</source>
        <translation>EDB e log, tronca ("FULL")</translation>
    </message>
    <message>
        <source>EDB and logs, no truncate ("COPY")</source>
        <translation>EDB e log, senza troncamento ("COPY")</translation>
    </message>
    <message>
        <source>Logs only, truncate ("INCREMENTAL")</source>
        <translation>Solo log, tronca ("INCREMENTAL")</translation>
    </message>
    <message>
        <source>Logs only, no truncate ("DIFFERENTIAL")</source>
        <translation>Solo log, senza troncamento ("DIFFERENTIAL")</translation>
    </message>
    <message>
        <source>A warning occurred while loading this Exchange backup.</source>
        <translation>Si è verificato un avviso durante il caricamento di questo backup di Exchange.</translation>
    </message>
    <message>
        <source>Unrecognized Exchange backup type '%1', assuming 'FULL'</source>
        <translation>Tipo di backup di Exchange '%1' non riconosciuto, si assume 'FULL'</translation>
    </message>
</context>
<context>
    <name>HyperVEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Azione</translation>
    </message>
    <message>
        <source>Virtual Machine</source>
        <translation>Macchina virtuale</translation>
    </message>
    <message>
        <source>Choose VMs...</source>
        <translation>Scegli macchine virtuali...</translation>
    </message>
    <message>
        <source>Exclude file...</source>
        <translation>Escludi file...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Includi</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Escludi</translation>
    </message>
    <message>
        <source>All VMs</source>
        <translation>Tutte le macchine virtuali</translation>
    </message>
    <message>
        <source>VM '%1'</source>
        <translation>Macchina virtuale '%1'</translation>
    </message>
    <message>
        <source>Select file...</source>
        <translation>Seleziona file...</translation>
    </message>
</context>
<context>
    <name>SQLBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Sfoglia...</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Elemento</translation>
    </message>
    <message>
        <source>Select %1 to back up...</source>
        <translation>Seleziona %1 per il backup...</translation>
    </message>
    <message>
        <source>Failed to browse %1.</source>
        <translation>Impossibile sfogliare %1.</translation>
    </message>
</context>
<context>
    <name>MSSQLBrowserDialog</name>
    <message>
        <source>Microsoft SQL Server databases</source>
        <translation>database di Microsoft SQL Server</translation>
    </message>
</context>
<context>
    <name>MySQLBrowserDialog</name>
    <message>
        <source>MySQL databases</source>
        <translation>database MySQL</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBBrowserDialog</name>
    <message>
        <source>Exchange Organization</source>
        <translation>Organizzazione Exchange</translation>
    </message>
    <message>
        <source>Microsoft Exchange databases</source>
        <translation>database di Microsoft Exchange</translation>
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
        <translation>macchine virtuali Hyper-V</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineProps</name>
    <message>
        <source>Unknown (%1)</source>
        <translation>Sconosciuto (%1)</translation>
    </message>
    <message>
        <source>Malformed property '%1', skipping</source>
        <translation>Proprietà non valida '%1', ignorata</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>VSS Writer</source>
        <translation>Writer VSS</translation>
    </message>
    <message>
        <source>Component</source>
        <translation>Componente</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Modalità:</translation>
    </message>
    <message>
        <source>VSS Full</source>
        <translation>VSS completo</translation>
    </message>
    <message>
        <source>VSS Copy</source>
        <translation>VSS copia</translation>
    </message>
    <message>
        <source>VSS Incremental</source>
        <translation>VSS incrementale</translation>
    </message>
    <message>
        <source>VSS Differential</source>
        <translation>VSS differenziale</translation>
    </message>
    <message>
        <source>VSS Log</source>
        <translation>VSS log</translation>
    </message>
    <message>
        <source>VSS Other</source>
        <translation>VSS altro</translation>
    </message>
    <message>
        <source>A warning occurred while loading this backup.</source>
        <translation>Si è verificato un avviso durante il caricamento di questo backup.</translation>
    </message>
    <message>
        <source>All writer components</source>
        <translation>Tutti i componenti del writer</translation>
    </message>
</context>
<context>
    <name>VSSComponentBrowser</name>
    <message>
        <source>VSS Writer components</source>
        <translation>Componenti dei writer VSS</translation>
    </message>
    <message>
        <source>Select VSS Writer components for backup...</source>
        <translation>Seleziona i componenti dei writer VSS per il backup...</translation>
    </message>
    <message>
        <source>Failed to browse VSS components.</source>
        <translation>Impossibile sfogliare i componenti VSS.</translation>
    </message>
</context>
<context>
    <name>SourceEditorFirstCreationWizard</name>
    <message>
        <source>New Protected Item</source>
        <translation>Nuovo elemento protetto</translation>
    </message>
    <message>
        <source>Configure settings for the new Protected Item</source>
        <translation>Configura le impostazioni del nuovo elemento protetto</translation>
    </message>
    <message>
        <source>Select items to be backed up</source>
        <translation>Seleziona gli elementi da salvare</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Comandi</translation>
    </message>
    <message>
        <source>Add commands to run before or after the backup job</source>
        <translation>Aggiungi comandi da eseguire prima o dopo il backup</translation>
    </message>
    <message>
        <source>Schedules</source>
        <translation>Pianificazioni</translation>
    </message>
    <message>
        <source>Choose when the backup job should run</source>
        <translation>Scegli quando eseguire il backup</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Conservazione</translation>
    </message>
    <message>
        <source>Configure how many older backup snapshots to keep</source>
        <translation>Quante copie precedenti conservare</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>Process completed</source>
        <translation>Procedura completata</translation>
    </message>
    <message>
        <source>You have completed setting up the new Protected Item.</source>
        <translation>Il nuovo elemento protetto è configurato.</translation>
    </message>
    <message>
        <source>Default (no extra commands)</source>
        <translation>Predefinito (nessun comando aggiuntivo)</translation>
    </message>
    <message>
        <source>Run a backup now</source>
        <translation>Esegui un backup ora</translation>
    </message>
</context>
<context>
    <name>WinDiskEngineFrame</name>
    <message>
        <source>Disk</source>
        <translation>Disco</translation>
    </message>
    <message>
        <source>Data Size</source>
        <translation>Dimensione dati</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Dimensione totale</translation>
    </message>
    <message>
        <source>Forensic mode</source>
        <translation>Modalità forense</translation>
    </message>
    <message>
        <source>All disks (%1)</source>
        <translation>Tutti i dischi (%1)</translation>
    </message>
    <message>
        <source>Unlabelled partition</source>
        <translation>Partizione senza etichetta</translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation>Volume %1</translation>
    </message>
    <message>
        <source>Failed to browse local disks</source>
        <translation>Impossibile elencare i dischi locali</translation>
    </message>
    <message>
        <source>Protected Item using unsupported setting or feature</source>
        <translation>Elemento protetto con un'impostazione non supportata</translation>
    </message>
    <message>
        <source>Missing selected disk</source>
        <translation>Disco selezionato mancante</translation>
    </message>
    <message>
        <source>Missing excluded disk</source>
        <translation>Disco escluso mancante</translation>
    </message>
    <message>
        <source>Missing selected partition</source>
        <translation>Partizione selezionata mancante</translation>
    </message>
    <message>
        <source>Missing excluded partition</source>
        <translation>Partizione esclusa mancante</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
</context>
<context>
    <name>SSHTunnelDialog</name>
    <message>
        <source>SSH Tunnel</source>
        <translation>Tunnel SSH</translation>
    </message>
    <message>
        <source>SSH Server:</source>
        <translation>Server SSH:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nome utente:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Autenticazione:</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Chiave privata</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Chiave privata:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Verifica:</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Percorso personalizzato del file known_hosts...</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Consenti qualsiasi chiave host</translation>
    </message>
    <message>
        <source>Native (~/.ssh/known_hosts and the system's known_hosts file)</source>
        <translation>Nativo (~/.ssh/known_hosts e il file known_hosts di sistema)</translation>
    </message>
    <message>
        <source>Select a custom path to known_hosts file...</source>
        <translation>Seleziona un percorso personalizzato del file known_hosts...</translation>
    </message>
    <message>
        <source>hostname:22</source>
        <translation>nomehost:22</translation>
    </message>
</context>
<context>
    <name>AddReplicaMemberDialog</name>
    <message>
        <source>MongoDB Replica Set Member</source>
        <translation>Membro del replica set MongoDB</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Indirizzo:</translation>
    </message>
</context>
<context>
    <name>MongoDBBrowserDialog</name>
    <message>
        <source>MongoDB databases</source>
        <translation>database MongoDB</translation>
    </message>
</context>
<context>
    <name>MongoDBEngineFrame</name>
    <message>
        <source>Authentication</source>
        <translation>Autenticazione</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connessione</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avanzate</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nome utente:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Authentication Database:</source>
        <translation>Database di autenticazione:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tipo:</translation>
    </message>
    <message>
        <source>Direct Connection</source>
        <translation>Connessione diretta</translation>
    </message>
    <message>
        <source>SSH Tunnel</source>
        <translation>Tunnel SSH</translation>
    </message>
    <message>
        <source>Replica Set</source>
        <translation>Replica set</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Members:</source>
        <translation>Membri:</translation>
    </message>
    <message>
        <source>Use SSL protocol</source>
        <translation>Usa il protocollo SSL</translation>
    </message>
    <message>
        <source>Allow self-signed certificate</source>
        <translation>Consenti certificato autofirmato</translation>
    </message>
    <message>
        <source>Allow invalid hostnames</source>
        <translation>Consenti nomi host non validi</translation>
    </message>
    <message>
        <source>The stored connection settings could not be read. They are kept as stored unless you change the connection here.</source>
        <translation>Impossibile leggere le impostazioni di connessione salvate. Restano invariate finché non modifichi qui la connessione.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Modulo</translation>
    </message>
    <message>
        <source>CA file path:</source>
        <translation>Percorso file CA:</translation>
    </message>
    <message>
        <source>Client certificate path:</source>
        <translation>Percorso certificato client:</translation>
    </message>
    <message>
        <source>Client key password:</source>
        <translation>Password chiave client:</translation>
    </message>
    <message>
        <source>Custom mongo shell path:</source>
        <translation>Percorso personalizzato della shell mongo:</translation>
    </message>
    <message>
        <source>Custom mongodump path:</source>
        <translation>Percorso personalizzato di mongodump:</translation>
    </message>
    <message>
        <source>Local address:</source>
        <translation>Indirizzo locale:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Più vicino</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Facoltativo</translation>
    </message>
    <message>
        <source>Primary</source>
        <translation>Primario</translation>
    </message>
    <message>
        <source>Primary Preferred</source>
        <translation>Primario preferito</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Casuale</translation>
    </message>
    <message>
        <source>Read Preference:</source>
        <translation>Preferenza di lettura:</translation>
    </message>
    <message>
        <source>Remote address:</source>
        <translation>Indirizzo remoto:</translation>
    </message>
    <message>
        <source>SSH Tunnel...</source>
        <translation>Tunnel SSH...</translation>
    </message>
    <message>
        <source>SSH Tunnel:</source>
        <translation>Tunnel SSH:</translation>
    </message>
    <message>
        <source>SSL</source>
        <translation>SSL</translation>
    </message>
    <message>
        <source>Secondary</source>
        <translation>Secondario</translation>
    </message>
    <message>
        <source>Secondary Preferred</source>
        <translation>Secondario preferito</translation>
    </message>
    <message>
        <source>Select a .pem file that contains both the TLS/SSL certificate and key.</source>
        <translation>Selezionare un file .pem che contenga sia il certificato TLS/SSL sia la chiave.</translation>
    </message>
    <message>
        <source>Select a Certificate Authority file...</source>
        <translation>Seleziona un file dell'autorità di certificazione...</translation>
    </message>
    <message>
        <source>Select a custom mongo shell binary...</source>
        <translation>Seleziona un eseguibile personalizzato della shell mongo...</translation>
    </message>
    <message>
        <source>Select a custom mongodump binary...</source>
        <translation>Seleziona un eseguibile personalizzato di mongodump...</translation>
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
        <translation>Aggiungi archivio</translation>
    </message>
    <message>
        <source>Request a new Storage Vault from your storage provider:</source>
        <translation>Richiedi un nuovo archivio al tuo fornitore di spazio:</translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation>Personalizzato...</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Caricamento...</translation>
    </message>
    <message>
        <source>Couldn't load Storage Vaults from the server.</source>
        <translation>Impossibile caricare gli archivi dal server.</translation>
    </message>
    <message>
        <source>Invalid response from the server.</source>
        <translation>Risposta del server non valida.</translation>
    </message>
    <message>
        <source>Failed to add Storage Vault.</source>
        <translation>Impossibile aggiungere l'archivio.</translation>
    </message>
    <message>
        <source>Failed to refresh Storage Vaults.</source>
        <translation>Impossibile aggiornare gli archivi.</translation>
    </message>
</context>
<context>
    <name>B2BucketBrowserDialog</name>
    <message>
        <source>Couldn't retrieve list of buckets.</source>
        <translation>Impossibile recuperare l'elenco dei bucket.</translation>
    </message>
    <message>
        <source>Couldn't create bucket.</source>
        <translation>Impossibile creare il bucket.</translation>
    </message>
</context>
<context>
    <name>CloudBucketBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Sfoglia...</translation>
    </message>
    <message>
        <source>Add new...</source>
        <translation>Aggiungi nuovo...</translation>
    </message>
    <message>
        <source>Bucket</source>
        <translation>Bucket</translation>
    </message>
    <message>
        <source>Enter new bucket name:</source>
        <translation>Nome del nuovo bucket:</translation>
    </message>
</context>
<context>
    <name>DestinationEditorDialog</name>
    <message>
        <source>Storage Vault</source>
        <translation>Archivio</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Generale</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Archiviazione</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Comando</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>Crittografia</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nome:</translation>
    </message>
    <message>
        <source>Retention:</source>
        <translation>Conservazione:</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Modifica...</translation>
    </message>
    <message>
        <source>Unauthorized to make changes.</source>
        <translation>Non autorizzato ad apportare modifiche.</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatico</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Attivato</translation>
    </message>
    <message>
        <source>Retention policy applies individually for each Protected Item backed up inside this Storage Vault. Retention policies may be overridden for each Protected Item.</source>
        <translation>Il criterio di conservazione si applica singolarmente a ogni elemento protetto salvato in questo archivio. Può essere sostituito per ciascun elemento protetto.</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Compressione:</translation>
    </message>
    <message>
        <source>Deduplication:</source>
        <translation>Deduplicazione:</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>Crittografia:</translation>
    </message>
    <message>
        <source>Initialized:</source>
        <translation>Inizializzato:</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>Chiave:</translation>
    </message>
</context>
<context>
    <name>DestinationLocationDialog</name>
    <message>
        <source>Storage Location</source>
        <translation>Posizione di archiviazione</translation>
    </message>
</context>
<context>
    <name>DestinationLocationFrame</name>
    <message>
        <source>Spanned</source>
        <translation>Distribuito</translation>
    </message>
    <message>
        <source>Are you sure you want to continue?</source>
        <translation>Continuare?</translation>
    </message>
    <message>
        <source>Local Path</source>
        <translation>Percorso locale</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Percorso:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Sfoglia...</translation>
    </message>
    <message>
        <source>Network share authentication</source>
        <translation>Autenticazione della condivisione di rete</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nome utente:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Cancella</translation>
    </message>
    <message>
        <source>If the bucket does not exist, it will be automatically created in the "US East (N. Virginia)" region.</source>
        <translation>Se il bucket non esiste, verrà creato automaticamente nella regione "US East (N. Virginia)".</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>Nome host:</translation>
    </message>
    <message>
        <source>Bucket ID:</source>
        <translation>ID bucket:</translation>
    </message>
    <message>
        <source>Bucket Key:</source>
        <translation>Chiave bucket:</translation>
    </message>
    <message>
        <source>Access key:</source>
        <translation>Chiave di accesso:</translation>
    </message>
    <message>
        <source>Secret key:</source>
        <translation>Chiave segreta:</translation>
    </message>
    <message>
        <source>Bucket:</source>
        <translation>Bucket:</translation>
    </message>
    <message>
        <source>Subdirectory:</source>
        <translation>Sottocartella:</translation>
    </message>
    <message>
        <source>Region:</source>
        <translation>Regione:</translation>
    </message>
    <message>
        <source>Use V2 signing</source>
        <translation>Usa la firma V2</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/config file)</source>
        <translation>Nativo (file esterno ~/.ssh/config)</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Chiave privata</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/known_hosts file)</source>
        <translation>Nativo (file esterno ~/.ssh/known_hosts)</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Consenti qualsiasi chiave host</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Percorso personalizzato del file known_hosts...</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Indirizzo:</translation>
    </message>
    <message>
        <source>Remote path:</source>
        <translation>Percorso remoto:</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Autenticazione:</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Chiave privata:</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Verifica:</translation>
    </message>
    <message>
        <source>Plaintext</source>
        <translation>Non cifrato</translation>
    </message>
    <message>
        <source>Implicit FTPS</source>
        <translation>FTPS implicito</translation>
    </message>
    <message>
        <source>Explicit FTPS</source>
        <translation>FTPS esplicito</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>Sicurezza:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Porta:</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Cartella:</translation>
    </message>
    <message>
        <source>Store in default home directory</source>
        <translation>Salva nella cartella home predefinita</translation>
    </message>
    <message>
        <source>Custom directory</source>
        <translation>Cartella personalizzata</translation>
    </message>
    <message>
        <source>Connections:</source>
        <translation>Connessioni:</translation>
    </message>
    <message>
        <source>Accept invalid SSL certificate from the FTP server</source>
        <translation>Accetta un certificato SSL non valido dal server FTP</translation>
    </message>
    <message>
        <source>Default (none)</source>
        <translation>Predefinito (nessuno)</translation>
    </message>
    <message>
        <source>Realm address:</source>
        <translation>Indirizzo dell'area:</translation>
    </message>
    <message>
        <source>Account name:</source>
        <translation>Nome account:</translation>
    </message>
    <message>
        <source>Account key:</source>
        <translation>Chiave account:</translation>
    </message>
    <message>
        <source>Container:</source>
        <translation>Contenitore:</translation>
    </message>
    <message>
        <source>The container will be automatically created if it does not exist.</source>
        <translation>Il contenitore verrà creato automaticamente se non esiste.</translation>
    </message>
    <message>
        <source>Key ID:</source>
        <translation>ID chiave:</translation>
    </message>
    <message>
        <source>Application key:</source>
        <translation>Chiave applicazione:</translation>
    </message>
    <message>
        <source>Bucket name:</source>
        <translation>Nome bucket:</translation>
    </message>
    <message>
        <source>Optional settings</source>
        <translation>Impostazioni facoltative</translation>
    </message>
    <message>
        <source>Set to zero to use the default connection limit.</source>
        <translation>Imposta zero per usare il limite di connessioni predefinito.</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connessione</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avanzate</translation>
    </message>
    <message>
        <source>Auth Endpoint:</source>
        <translation>Endpoint di autenticazione:</translation>
    </message>
    <message>
        <source>API Key:</source>
        <translation>Chiave API:</translation>
    </message>
    <message>
        <source>Domain name:</source>
        <translation>Nome dominio:</translation>
    </message>
    <message>
        <source>Tenant name:</source>
        <translation>Nome tenant:</translation>
    </message>
    <message>
        <source>Tenant ID:</source>
        <translation>ID tenant:</translation>
    </message>
    <message>
        <source>Tenant Domain:</source>
        <translation>Dominio tenant:</translation>
    </message>
    <message>
        <source>Trust ID:</source>
        <translation>ID di trust:</translation>
    </message>
    <message>
        <source>Container Policy:</source>
        <translation>Criterio contenitore:</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Nessuna</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Facoltativo</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Predefinita</translation>
    </message>
    <message>
        <source>If different from user domain</source>
        <translation>Se diverso dal dominio dell'utente</translation>
    </message>
    <message>
        <source>If container does not exist</source>
        <translation>Se il contenitore non esiste</translation>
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
        <translation>Compatibile S3</translation>
    </message>
    <message>
        <source>Amazon S3 China (Beijing) Isolated Region</source>
        <translation>Amazon S3 Cina (Pechino), regione isolata</translation>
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
        <translation>ATTENZIONE: rimuovere una destinazione dal gruppo distribuito può impedire all'applicazione di trovare i dati. Quando rimuovi una destinazione, assicurati che tutti i dati siano spostati in una delle destinazioni rimanenti.</translation>
    </message>
    <message>
        <source>Windows network authentication</source>
        <translation>Autenticazione di rete Windows</translation>
    </message>
</context>
<context>
    <name>utilQuarnPolicy</name>
    <message>
        <source>Local Path: [%1]</source>
        <translation>Percorso locale: [%1]</translation>
    </message>
    <message>
        <source>Spanned</source>
        <translation>Distribuito</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Archiviazione</translation>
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
        <translation>Compatibile S3</translation>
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
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>Delete this snapshot...</source>
        <translation>Elimina questo snapshot...</translation>
    </message>
    <message>
        <source>Delete Files...</source>
        <translation>Elimina file...</translation>
    </message>
    <message>
        <source>Select a Storage Vault</source>
        <translation>Seleziona un archivio</translation>
    </message>
    <message>
        <source>This wizard will guide you through the process of restoring your data.</source>
        <translation>Questa procedura guidata ti accompagna nel ripristino dei tuoi dati.</translation>
    </message>
    <message>
        <source>Please select a Storage Vault to restore from:</source>
        <translation>Seleziona l'archivio da cui ripristinare:</translation>
    </message>
    <message>
        <source>No data is available inside the selected Storage Vault.</source>
        <translation>Nessun dato disponibile nell'archivio selezionato.</translation>
    </message>
    <message>
        <source>Select a Protected Item</source>
        <translation>Seleziona un elemento protetto</translation>
    </message>
    <message>
        <source>Select a Protected Item to restore:</source>
        <translation>Seleziona l'elemento protetto da ripristinare:</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Cerca</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Elemento protetto</translation>
    </message>
    <message>
        <source>Backup date</source>
        <translation>Data del backup</translation>
    </message>
    <message>
        <source>Show items from other devices</source>
        <translation>Mostra elementi di altri dispositivi</translation>
    </message>
    <message>
        <source>Show unknown items</source>
        <translation>Mostra elementi sconosciuti</translation>
    </message>
    <message>
        <source>Select items</source>
        <translation>Seleziona elementi</translation>
    </message>
    <message>
        <source>All items</source>
        <translation>Tutti gli elementi</translation>
    </message>
    <message>
        <source>Select items...</source>
        <translation>Seleziona elementi...</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Percorso</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modificato</translation>
    </message>
    <message>
        <source>Select an output directory</source>
        <translation>Seleziona una cartella di destinazione</translation>
    </message>
    <message>
        <source>Restore as:</source>
        <translation>Ripristina come:</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>File e cartelle</translation>
    </message>
    <message>
        <source>Download only, do not save</source>
        <translation>Solo download, non salvare</translation>
    </message>
    <message>
        <source>Program Input</source>
        <translation>Input di programma</translation>
    </message>
    <message>
        <source>Select an output directory:</source>
        <translation>Seleziona una cartella di destinazione:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Sfoglia...</translation>
    </message>
    <message>
        <source>Overwrite existing files</source>
        <translation>Sovrascrivi i file esistenti</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Comando:</translation>
    </message>
    <message>
        <source>Process multiple files using:</source>
        <translation>Elabora più file con:</translation>
    </message>
    <message>
        <source>Multiple commands</source>
        <translation>Più comandi</translation>
    </message>
    <message>
        <source>Tar stream</source>
        <translation>Flusso tar</translation>
    </message>
    <message>
        <source>Progress...</source>
        <translation>Avanzamento...</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Nessun archivio disponibile per il ripristino.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this Storage Vault.</source>
        <translation>Impossibile recuperare l'elenco degli snapshot da questo archivio.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this destination!</source>
        <translation>Impossibile recuperare l'elenco degli snapshot da questa destinazione!</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>sconosciuto</translation>
    </message>
    <message>
        <source>%1 (Device "%2")</source>
        <translation>%1 (dispositivo "%2")</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>Più recente</translation>
    </message>
    <message>
        <source>%1 snapshot(s)</source>
        <translation>%1 snapshot</translation>
    </message>
    <message>
        <source>Delete backup job</source>
        <translation>Elimina processo di backup</translation>
    </message>
    <message>
        <source>Are you sure you want to remove this backup job?
It will no longer be possible to recover data from this job.</source>
        <translation>Vuoi davvero rimuovere questo processo di backup?
Non sarà più possibile recuperare i dati da questo processo.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Elimina file</translation>
    </message>
    <message>
        <source>Selected %1 items will be deleted permanently, folders with all their contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>I %1 elementi selezionati verranno eliminati definitivamente, le cartelle con tutto il loro contenuto. Vuoi continuare?
L'eliminazione è irreversibile.</translation>
    </message>
    <message>
        <source>The output folder must be a full path.</source>
        <translation>La cartella di destinazione deve essere un percorso completo.</translation>
    </message>
    <message>
        <source>The selected item will be deleted permanently, a folder with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>L'elemento selezionato sarà eliminato definitivamente, una cartella con tutto il suo contenuto. Continuare?
L'eliminazione è irreversibile.</translation>
    </message>
    <message>
        <source>The selected folder will be deleted permanently, with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>La cartella selezionata verrà eliminata definitivamente, con tutto il suo contenuto. Continuare?
L'eliminazione è irreversibile.</translation>
    </message>
    <message>
        <source>The selected file will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Il file selezionato verrà eliminato definitivamente. Continuare?
L'eliminazione è irreversibile.</translation>
    </message>
    <message>
        <source>Selected %1 files will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>I %1 file selezionati verranno eliminati definitivamente. Continuare?
L'eliminazione è irreversibile.</translation>
    </message>
    <message>
        <source>deleted item</source>
        <translation>elemento eliminato</translation>
    </message>
    <message>
        <source>%1 (deleted)</source>
        <translation>%1 (eliminato)</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SnapshotTreeWidget</name>
    <message>
        <source>Loading...</source>
        <translation>Caricamento...</translation>
    </message>
    <message>
        <source>Couldn't retrieve file list for this snapshot!</source>
        <translation>Impossibile recuperare l'elenco dei file di questo snapshot!</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SearchResult</name>
    <message>
        <source>Search</source>
        <translation>Cerca</translation>
    </message>
    <message>
        <source>Restore Selected Files...</source>
        <translation>Ripristina i file selezionati...</translation>
    </message>
    <message>
        <source>Restore Selected Files</source>
        <translation>Ripristina i file selezionati</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Nome file</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>contiene</translation>
    </message>
    <message>
        <source>matches regex</source>
        <translation>corrisponde all'espressione regolare</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>è uguale a</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>Maiuscole/minuscole</translation>
    </message>
    <message>
        <source>File size...</source>
        <translation>Dimensione file...</translation>
    </message>
    <message>
        <source>between</source>
        <translation>tra</translation>
    </message>
    <message>
        <source>and</source>
        <translation>e</translation>
    </message>
    <message>
        <source>File modification time...</source>
        <translation>Data di modifica del file...</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modificato</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>Percorso del file</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>Select a backup to search.</source>
        <translation>Seleziona un backup in cui cercare.</translation>
    </message>
    <message>
        <source>Error loading search results.</source>
        <translation>Errore durante il caricamento dei risultati della ricerca.</translation>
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
        <translation>Non è stato possibile cercare in alcune cartelle.</translation>
    </message>
    <message>
        <source>The selected files are from different backups. Select files of one backup to restore.</source>
        <translation>I file selezionati provengono da backup diversi. Seleziona i file di un solo backup da ripristinare.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::BackupWizard</name>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Select a Protected Item to back up</source>
        <translation>Seleziona l'elemento protetto di cui eseguire il backup</translation>
    </message>
    <message>
        <source>Select a Storage Vault to back up to</source>
        <translation>Seleziona l'archivio in cui eseguire il backup</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Mostra opzioni avanzate</translation>
    </message>
    <message>
        <source>Couldn't start the backup.</source>
        <translation>Impossibile avviare il backup.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::ImportWizard</name>
    <message>
        <source>Import</source>
        <translation>Importa</translation>
    </message>
    <message>
        <source>Import settings from another backup product</source>
        <translation>Importa le impostazioni da un altro prodotto di backup</translation>
    </message>
    <message>
        <source>Couldn't retrieve product list for import.</source>
        <translation>Impossibile recuperare l'elenco dei prodotti da importare.</translation>
    </message>
    <message>
        <source>Couldn't find any compatible backup products to import on this device.</source>
        <translation>Nessun prodotto di backup compatibile da importare trovato su questo dispositivo.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserDialog</name>
    <message>
        <source>Logs</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>View log</source>
        <translation>Visualizza log</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtro</translation>
    </message>
    <message>
        <source>Filter job list</source>
        <translation>Filtra elenco processi</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>Refresh job list</source>
        <translation>Aggiorna elenco processi</translation>
    </message>
    <message>
        <source>Any type</source>
        <translation>Qualsiasi tipo</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Ripristina</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Pulizia</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Sblocco</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Eliminazione</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Misurazione</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aggiornamento</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importazione</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Reindicizzazione</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verifica</translation>
    </message>
    <message>
        <source>Any status</source>
        <translation>Qualsiasi stato</translation>
    </message>
    <message>
        <source>Any error status</source>
        <translation>Qualsiasi stato di errore</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Riuscito</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>In esecuzione</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>In esecuzione (ripreso)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Tempo scaduto</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avviso</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Errore</translation>
    </message>
    <message>
        <source>Quota exceeded</source>
        <translation>Quota superata</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Mancato</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annullato</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Saltato</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Abbandonato</translation>
    </message>
    <message>
        <source>My device</source>
        <translation>Il mio dispositivo</translation>
    </message>
    <message>
        <source>Any device</source>
        <translation>Qualsiasi dispositivo</translation>
    </message>
    <message>
        <source>Any Protected Item</source>
        <translation>Qualsiasi elemento protetto</translation>
    </message>
    <message>
        <source>Any Storage Vault</source>
        <translation>Qualsiasi archivio</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserFrame</name>
    <message>
        <source>Frame</source>
        <translation>Riquadro</translation>
    </message>
    <message>
        <source>Failed to retrieve job information.</source>
        <translation>Impossibile recuperare le informazioni sui processi.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserModel</name>
    <message>
        <source>unknown</source>
        <translation>sconosciuto</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>n/d</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Tipo</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Stato</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Elemento protetto</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Archivio</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Avviato</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Terminato</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durata</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>Cartelle</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Caricato</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Scaricato</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Versione</translation>
    </message>
</context>
<context>
    <name>pellory::ProgressBarFrame</name>
    <message>
        <source>Operation</source>
        <translation>Operazione</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Stato:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durata:</translation>
    </message>
    <message>
        <source>ETA:</source>
        <translation>Tempo rimanente:</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Avanzamento:</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Velocità:</translation>
    </message>
    <message>
        <source>Transfer:</source>
        <translation>Trasferimento:</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Logs...</source>
        <translation>Log...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Orario</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annullamento...</translation>
    </message>
    <message>
        <source>Couldn't cancel.</source>
        <translation>Impossibile annullare.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDataModel</name>
    <message>
        <source>Time</source>
        <translation>Orario</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Messaggio</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDialog</name>
    <message>
        <source>Report</source>
        <translation>Rapporto</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Salva</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Salva...</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>Copia negli appunti</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aggiorna</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nome utente:</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Nome account:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Tipo:</translation>
    </message>
    <message>
        <source>Total Size:</source>
        <translation>Dimensione totale:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Stato:</translation>
    </message>
    <message>
        <source>Files:</source>
        <translation>File:</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>Avviato:</translation>
    </message>
    <message>
        <source>Directories:</source>
        <translation>Cartelle:</translation>
    </message>
    <message>
        <source>Stopped:</source>
        <translation>Terminato:</translation>
    </message>
    <message>
        <source>Uploaded:</source>
        <translation>Caricato:</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durata:</translation>
    </message>
    <message>
        <source>Downloaded:</source>
        <translation>Scaricato:</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Elemento protetto:</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Dispositivo:</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Archivio:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Versione:</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Percorso</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Dimensione</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modificato</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Failed to load detail for this job.</source>
        <translation>Impossibile caricare i dettagli di questo processo.</translation>
    </message>
    <message>
        <source>Username: %1</source>
        <translation>Nome utente: %1</translation>
    </message>
    <message>
        <source>Type: %1</source>
        <translation>Tipo: %1</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Stato: %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Avviato: %1</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Terminato: %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Durata: %1</translation>
    </message>
    <message>
        <source>Protected Item: %1</source>
        <translation>Elemento protetto: %1</translation>
    </message>
    <message>
        <source>Storage Vault: %1</source>
        <translation>Archivio: %1</translation>
    </message>
    <message>
        <source>Account Name: %1</source>
        <translation>Nome account: %1</translation>
    </message>
    <message>
        <source>Total Size: %1</source>
        <translation>Dimensione totale: %1</translation>
    </message>
    <message>
        <source>Files: %1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>Directories: %1</source>
        <translation>Cartelle: %1</translation>
    </message>
    <message>
        <source>Uploaded: %1</source>
        <translation>Caricato: %1</translation>
    </message>
    <message>
        <source>Downloaded: %1</source>
        <translation>Scaricato: %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Dispositivo: %1</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Versione: %1</translation>
    </message>
    <message>
        <source>Could not save the report to %1.</source>
        <translation>Impossibile salvare il rapporto in %1.</translation>
    </message>
    <message>
        <source>Save report as...</source>
        <translation>Salva rapporto come...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>File di testo (*.txt)</translation>
    </message>
    <message>
        <source>Report copied to clipboard.</source>
        <translation>Rapporto copiato negli appunti.</translation>
    </message>
    <message>
        <source>This snapshot is no longer in the Storage Vault: files were deleted from it later, and a new snapshot without them took its place, or the whole snapshot was deleted.</source>
        <translation>Questa istantanea non è più nell'archivio: in seguito ne sono stati eliminati dei file e una nuova istantanea senza di essi ne ha preso il posto, oppure l'intera istantanea è stata eliminata.</translation>
    </message>
    <message>
        <source>The snapshot that took its place holds the files that were kept.</source>
        <translation>L'istantanea che ne ha preso il posto contiene i file mantenuti.</translation>
    </message>
    <message>
        <source>Show Its Files</source>
        <translation>Mostra i suoi file</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation>Riquadro</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Attività</translation>
    </message>
    <message>
        <source>Edit settings</source>
        <translation>Modifica impostazioni</translation>
    </message>
    <message>
        <source>Backup now</source>
        <translation>Esegui backup ora</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Cronologia</translation>
    </message>
</context>
<context>
    <name>RegisterDeviceDialog</name>
    <message>
        <source>New Device</source>
        <translation>Nuovo dispositivo</translation>
    </message>
    <message>
        <source>This new device must be registered into your backup account.

Enter a name for the new device:</source>
        <translation>Questo nuovo dispositivo deve essere registrato nel tuo account di backup.

Inserisci un nome per il nuovo dispositivo:</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Nome del dispositivo</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Registrati</translation>
    </message>
</context>
<context>
    <name>UserSettingsDialog</name>
    <message>
        <source>Unlock automatically at startup for %1 on this computer</source>
        <translation>Sblocca automaticamente all'avvio per %1 su questo computer</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>Allow ## to browse file names</source>
        <translation>Consenti a ## di sfogliare i nomi dei file</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Modifica...</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Disconnetti</translation>
    </message>
    <message>
        <source>Receive backup reports</source>
        <translation>Ricevi i rapporti di backup</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>Indirizzo e-mail:</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Lingua:</translation>
    </message>
    <message>
        <source>Timezone:</source>
        <translation>Fuso orario:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nome utente:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connessione</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Server:</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Preferenze</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Nome account:</translation>
    </message>
    <message>
        <source>Lock...</source>
        <translation>Blocca...</translation>
    </message>
    <message>
        <source>Allow ## to reset my password</source>
        <translation>Consenti a ## di reimpostare la mia password</translation>
    </message>
    <message>
        <source>Unlock automatically at startup</source>
        <translation>Sblocca automaticamente all'avvio</translation>
    </message>
    <message>
        <source>Allow %1 to reset my password</source>
        <translation>Consenti a %1 di reimpostare la mia password</translation>
    </message>
    <message>
        <source>Allow %1 to view file names</source>
        <translation>Consenti a %1 di vedere i nomi dei file</translation>
    </message>
    <message>
        <source>Couldn't change whether file names may be viewed.</source>
        <translation>Impossibile modificare se i nomi dei file possono essere visualizzati.</translation>
    </message>
    <message>
        <source>Couldn't change whether the application unlocks automatically.</source>
        <translation>Impossibile modificare lo sblocco automatico dell'applicazione.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>Continuare?</translation>
    </message>
    <message>
        <source>Scheduled backups will no longer run in the background.</source>
        <translation>I backup pianificati non verranno più eseguiti in background.</translation>
    </message>
    <message>
        <source>Scheduled backups will still run in the background.</source>
        <translation>I backup pianificati continueranno a essere eseguiti in background.</translation>
    </message>
    <message>
        <source>This action will disconnect you from the server.</source>
        <translation>Questa azione la disconnetterà dal server.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Questa azione bloccherà l'applicazione: per aprirla sarà necessaria la password.</translation>
    </message>
</context>
<context>
    <name>HeldChangesBox</name>
    <message>
        <source>Some of your changes have not been saved to the server yet.</source>
        <translation>Alcune tue modifiche non sono ancora state salvate sul server.</translation>
    </message>
    <message>
        <source>Send them now, keep them on this computer to be sent the next time you sign in to this account on this server, or discard them?</source>
        <translation>Inviarle ora, conservarle su questo computer per inviarle al prossimo accesso a questo account su questo server, o scartarle?</translation>
    </message>
    <message>
        <source>They could not be sent.</source>
        <translation>Non è stato possibile inviarle.</translation>
    </message>
    <message>
        <source>Send now</source>
        <translation>Invia ora</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conserva</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Scarta</translation>
    </message>
    <message>
        <source>Couldn't keep your changes on this computer.</source>
        <translation>Impossibile conservare le tue modifiche su questo computer.</translation>
    </message>
</context>
<context>
    <name>DashboardFrame</name>
    <message>
        <source>Quota</source>
        <translation>Quota</translation>
    </message>
    <message>
        <source>News</source>
        <translation>Notizie</translation>
    </message>
    <message>
        <source>Couldn't load news</source>
        <translation>Impossibile caricare le notizie</translation>
    </message>
    <message>
        <source>Want to protect more data?</source>
        <translation>Volete proteggere altri dati?</translation>
    </message>
    <message>
        <source>Add a new Protected Item</source>
        <translation>Aggiungi un nuovo elemento protetto</translation>
    </message>
    <message>
        <source>Protecting %1 of %2 allowed</source>
        <translation>Protegge %1 di %2 consentiti</translation>
    </message>
    <message>
        <source>Protecting %1 devices of %2 allowed</source>
        <translation>Protegge %1 dispositivi di %2 consentiti</translation>
    </message>
    <message>
        <source>Storing %1 of %2 allowed</source>
        <translation>Memorizza %1 di %2 consentiti</translation>
    </message>
    <message>
        <source>You have no Protected Items!
Get started by adding one</source>
        <translation>Non avete elementi protetti!
Iniziate aggiungendone uno</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Pannello</translation>
    </message>
</context>
<context>
    <name>UserChangePasswordDialog</name>
    <message>
        <source>Change password</source>
        <translation>Cambia password</translation>
    </message>
    <message>
        <source>Current password is incorrect</source>
        <translation>La password attuale non è corretta</translation>
    </message>
    <message>
        <source>Current password:</source>
        <translation>Password attuale:</translation>
    </message>
    <message>
        <source>Failed to change password.</source>
        <translation>Impossibile cambiare la password.</translation>
    </message>
    <message>
        <source>New password must be at least 8 characters</source>
        <translation>La nuova password deve contenere almeno 8 caratteri</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>Nuova password:</translation>
    </message>
    <message>
        <source>Re-enter password:</source>
        <translation>Reinserire la password:</translation>
    </message>
    <message>
        <source>Re-entered password does not match</source>
        <translation>La password reinserita non corrisponde</translation>
    </message>
    <message>
        <source>The application will log out after changing password.</source>
        <translation>L'applicazione si disconnetterà dopo il cambio della password.</translation>
    </message>
    <message>
        <source>Working, please wait...</source>
        <translation>Operazione in corso, attendere...</translation>
    </message>
</context>
</TS>
