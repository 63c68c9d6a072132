<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en_US">
<context>
    <name>IconButton</name>
    <message>
        <source>Add</source>
        <translation>Ajouter</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Retirer</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Modifier</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
</context>
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Impossible de lancer le programme auxiliaire : %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Un composant de l'application est introuvable !</translation>
    </message>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Connexion au service local perdue.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Impossible de redémarrer l'application.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Cette action verrouille l'application : votre mot de passe sera demandé pour l'ouvrir.</translation>
    </message>
    <message>
        <source>The local service did not answer in time.</source>
        <translation>Le service local n'a pas répondu à temps.</translation>
    </message>
    <message>
        <source>No answer came within %1 seconds.</source>
        <translation>Aucune réponse n'est arrivée dans les %1 secondes.</translation>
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
        <translation>o</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>Ko</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Dimanche</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Lundi</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Mardi</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Mercredi</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Jeudi</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Vendredi</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Samedi</translation>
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
        <translation>%1 à %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Hier</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 le %2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 en %2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Aujourd'hui à %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Hier à %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Réponse du serveur mal formée.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>Le nom d'utilisateur ne correspond pas.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Impossible d'enregistrer les modifications sur le serveur !</translation>
    </message>
    <message>
        <source>Storage Vault "%1"</source>
        <translation>Coffre de stockage "%1"</translation>
    </message>
    <message>
        <source>Protected Item "%1"</source>
        <translation>Élément protégé "%1"</translation>
    </message>
    <message>
        <source>Account settings</source>
        <translation>Paramètres du compte</translation>
    </message>
    <message>
        <source>The server's current profile could not be fetched, so your changes were not sent.</source>
        <translation>Le profil actuel du serveur n'a pas pu être récupéré ; vos modifications n'ont donc pas été envoyées.</translation>
    </message>
    <message>
        <source>The profile was changed elsewhere twice while your changes were being sent.</source>
        <translation>Le profil a été modifié ailleurs deux fois pendant l'envoi de vos modifications.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your rename was not saved.</source>
        <translation>%1 a été supprimé sur un autre ordinateur ; votre changement de nom n'a pas été enregistré.</translation>
    </message>
    <message>
        <source>%1 was deleted on another computer; your changes to it were not saved.</source>
        <translation>%1 a été supprimé sur un autre ordinateur ; vos modifications n'ont pas été enregistrées.</translation>
    </message>
    <message>
        <source>%1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>%1 a été modifié sur un autre ordinateur ; cette modification a été conservée et la vôtre n'a pas été enregistrée.</translation>
    </message>
    <message>
        <source>Your account settings were changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Les paramètres de votre compte ont été modifiés sur un autre ordinateur ; cette modification a été conservée et la vôtre n'a pas été enregistrée.</translation>
    </message>
    <message>
        <source>Storage Vault "%1" was deleted on another computer; your schedule for it was not saved.</source>
        <translation>Le coffre de stockage "%1" a été supprimé sur un autre ordinateur ; votre planification vers ce coffre n'a pas été enregistrée.</translation>
    </message>
    <message>
        <source>Your account settings</source>
        <translation>Les paramètres de votre compte</translation>
    </message>
    <message>
        <source>The schedule of "%1" was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>La planification de "%1" a été modifiée sur un autre ordinateur ; cette modification a été conservée et la vôtre n'a pas été enregistrée.</translation>
    </message>
    <message>
        <source>A retention range of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Une plage de rétention de %1 a été modifiée sur un autre ordinateur ; cette modification a été conservée et la vôtre n'a pas été enregistrée.</translation>
    </message>
    <message>
        <source>An e-mail address in your account settings was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Une adresse e-mail des paramètres de votre compte a été modifiée sur un autre ordinateur ; cette modification a été conservée et la vôtre n'a pas été enregistrée.</translation>
    </message>
    <message>
        <source>A command run before or after backups of %1 was changed on another computer; that change was kept and yours was not saved.</source>
        <translation>Une commande exécutée avant ou après les sauvegardes de %1 a été modifiée sur un autre ordinateur ; cette modification a été conservée et la vôtre n'a pas été enregistrée.</translation>
    </message>
    <message>
        <source>A time of the schedule "%1" that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Une heure de la planification « %1 » que vous avez supprimée a été modifiée sur un autre ordinateur ; elle a été conservée telle qu'elle y a été modifiée.</translation>
    </message>
    <message>
        <source>An entry of %1 that you removed was changed on another computer; it was kept as changed there.</source>
        <translation>Une entrée de %1 que vous avez supprimée a été modifiée sur un autre ordinateur ; elle a été conservée telle qu'elle y a été modifiée.</translation>
    </message>
    <message>
        <source>An entry you removed from your account settings was changed on another computer; it was kept as changed there.</source>
        <translation>Une entrée que vous avez supprimée des paramètres de votre compte a été modifiée sur un autre ordinateur ; elle a été conservée telle qu'elle y a été modifiée.</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Réussi</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En cours</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>En cours (repris)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Délai dépassé</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Quota dépassé</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Manqué</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Ignoré</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Abandonné</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Inconnu (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sauvegarde</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restauration</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Nettoyage</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Déverrouillage</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Suppression</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Mesure</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importation</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Réindexation</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Vérification</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Conserver toutes les sauvegardes pour toujours</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Nouveau coffre de stockage (%1)</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Toutes les heures</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Quotidien</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Hebdomadaire</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensuel</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Une seule fois</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Périodique</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 minute(s) après l'heure</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Chaque %1 à %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Chaque mois, le %1 à %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>Toutes les %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>décalé de %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Nouvelle planification (%1)</translation>
    </message>
    <message>
        <source>New Protected Item (%1)</source>
        <translation>Nouvel élément protégé (%1)</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected; restore its folder instead.</source>
        <translation>Le nom de fichier %1 contient un saut de ligne et ne peut pas être sélectionné ; restaurez plutôt son dossier.</translation>
    </message>
    <message>
        <source>The file name %1 holds a line break and cannot be selected for removal.</source>
        <translation>Le nom de fichier %1 contient un saut de ligne et ne peut pas être sélectionné pour la suppression.</translation>
    </message>
    <message>
        <source>The password holds a line break and cannot be passed on.</source>
        <translation>Le mot de passe contient un saut de ligne et ne peut pas être transmis.</translation>
    </message>
    <message>
        <source>%1 backup job(s)</source>
        <translation>%1 sauvegarde(s)</translation>
    </message>
    <message>
        <source>Backup jobs since %1</source>
        <translation>Sauvegardes depuis le %1</translation>
    </message>
    <message>
        <source>%1 day(s)</source>
        <translation>%1 jour(s)</translation>
    </message>
    <message>
        <source>%1 week(s)</source>
        <translation>%1 semaine(s)</translation>
    </message>
    <message>
        <source>%1 month(s)</source>
        <translation>%1 mois</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(aucune)</translation>
    </message>
    <message>
        <source>One backup daily, for the last %1 day(s)</source>
        <translation>Une sauvegarde par jour, pour les %1 dernier(s) jour(s)</translation>
    </message>
    <message>
        <source>One backup monthly on the %2, for the last %1 month(s)</source>
        <translation>Une sauvegarde par mois le %2, pour les %1 dernier(s) mois</translation>
    </message>
    <message>
        <source>One backup weekly every %2, for the last %1 week(s)</source>
        <translation>Une sauvegarde par semaine chaque %2, pour les %1 dernière(s) semaine(s)</translation>
    </message>
    <message>
        <source>Keep nothing (WARNING)</source>
        <translation>Ne rien conserver (AVERTISSEMENT)</translation>
    </message>
    <message>
        <source>Keep %1</source>
        <translation>Conserver : %1</translation>
    </message>
    <message>
        <source>Keep (%1 rules)</source>
        <translation>Conserver (%1 règles)</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Fichiers et dossiers</translation>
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
        <translation>Sortie de programme</translation>
    </message>
    <message>
        <source>Windows Server System State</source>
        <translation>État du système Windows Server</translation>
    </message>
    <message>
        <source>Windows System Backup</source>
        <translation>Sauvegarde du système Windows</translation>
    </message>
    <message>
        <source>Application-Aware Writer</source>
        <translation>Writer compatible avec les applications</translation>
    </message>
    <message>
        <source>Microsoft Hyper-V</source>
        <translation>Microsoft Hyper-V</translation>
    </message>
    <message>
        <source>Disk Image</source>
        <translation>Image disque</translation>
    </message>
    <message>
        <source>Not saved yet</source>
        <translation>Pas encore enregistré</translation>
    </message>
    <message>
        <source>Your changes are not on the server yet: they are sent when it answers again.</source>
        <translation>Vos modifications ne sont pas encore sur le serveur : elles sont envoyées dès qu'il répond à nouveau.</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Cadre</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Exécuter</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Commande</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>Avant</translation>
    </message>
    <message>
        <source>After</source>
        <translation>Après</translation>
    </message>
</context>
<context>
    <name>PrePostCommandEditorDialog</name>
    <message>
        <source>Command</source>
        <translation>Commande</translation>
    </message>
    <message>
        <source>Run at:</source>
        <translation>Exécuter :</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>Avant la tâche</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>Après la tâche</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Commande :</translation>
    </message>
</context>
<context>
    <name>BackupJobAdvancedOptionsWidget</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Ignorer si déjà en cours</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Ignorer cette sauvegarde planifiée si une autre sauvegarde est déjà en cours pour le même élément protégé et le même coffre de stockage.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Annuler si toujours en cours après :</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Heures</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>Limiter la vitesse du coffre de stockage :</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> Mo/s</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Limiter la sauvegarde à 1 fil de disque</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Préférer les fichiers temporaires à la RAM (plus lent)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Considérer réussie une sauvegarde sans fichier</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Planification</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Toutes les heures</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Quotidien</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Hebdomadaire</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Mensuel</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Une seule fois</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Périodique</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Minutes après l'heure :</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Heure :</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>Jour de la semaine :</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Dim</translation>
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
        <translation>Jeu</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Ven</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Sam</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>Jour du mois :</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Date (une seule fois) :</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Fréquence :</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Décalage :</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> minute(s)</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Prochaine</translation>
    </message>
    <message>
        <source>none</source>
        <translation>aucune</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Commande</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Élément protégé :</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Coffre de stockage :</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Exécuter aussi :</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>Au démarrage du PC</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>Au démarrage du PC, si la dernière tâche a été manquée</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Planification</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Plage de rétention</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Plage</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>[...] dernières sauvegardes</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Toutes les sauvegardes des [...] derniers</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Toutes les sauvegardes après une date donnée</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Une sauvegarde par jour, pour les [...] derniers jours</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Une sauvegarde par semaine, pour les [...] dernières semaines</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Une sauvegarde par mois, pour les [...] derniers mois</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Sauvegardes :</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Date :</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Jours :</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Semaines :</translation>
    </message>
    <message>
        <source>every</source>
        <translation>chaque</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Mois :</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>le jour</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>dimanche</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>lundi</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>mardi</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>mercredi</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>jeudi</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>vendredi</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>samedi</translation>
    </message>
    <message>
        <source>Choose at least one day, week or month.</source>
        <translation>Choisissez au moins un jour, une semaine ou un mois.</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Politique de rétention</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Rétention</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Conserver toutes les sauvegardes indéfiniment</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Conserver seulement...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Plage</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>The server did not accept this user name and password.</source>
        <translation>Le serveur n&apos;a pas accepté ce nom d&apos;utilisateur et ce mot de passe.</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Only an administrator of this computer can sign it in to another account.</source>
        <translation>Seul un administrateur de cet ordinateur peut le connecter à un autre compte.</translation>
    </message>
    <message>
        <source>Too many wrong passwords were tried from your account on this computer. Please try again in a few minutes.</source>
        <translation>Trop de mots de passe erronés ont été essayés depuis votre compte sur cet ordinateur. Veuillez réessayer dans quelques minutes.</translation>
    </message>
    <message>
        <source>Since the update, each account of this computer chooses automatic unlocking for itself. To unlock automatically again, sign in and turn it on in your account settings.</source>
        <translation>Depuis la mise à jour, chaque compte de cet ordinateur choisit lui-même le déverrouillage automatique. Pour déverrouiller de nouveau automatiquement, connectez-vous et activez-le dans les paramètres de votre compte.</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>Nom d'utilisateur</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>Serveur</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>S'inscrire</translation>
    </message>
    <message>
        <source>&amp;Sign in</source>
        <translation>&amp;Se connecter</translation>
    </message>
    <message>
        <source>&amp;Signing in...</source>
        <translation>&amp;Connexion en cours...</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Afficher les options avancées</translation>
    </message>
    <message>
        <source>Couldn't log in.</source>
        <translation>Impossible de se connecter.</translation>
    </message>
    <message>
        <source>This computer was signed out. Sign in again to go on backing it up.</source>
        <translation>Cet ordinateur a été déconnecté. Reconnectez-vous pour continuer à le sauvegarder.</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Connecté en tant que %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Afficher l'interface...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>Your changes wait to be sent to the server.</source>
        <translation>Vos modifications attendent d'être envoyées au serveur.</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Démarrage...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Élément %2 (%3) sur %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 erreur(s)</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Élément %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annulation...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>En cours...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Échec (code de sortie %1)</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>1 error</source>
        <translation>1 erreur</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>%1 erreurs</translation>
    </message>
    <message>
        <source>Sent %1, Received %2</source>
        <translation>Envoyé %1, reçu %2</translation>
    </message>
</context>
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Élément protégé</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Éléments</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Commandes</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Planification</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Rétention</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Coffre de stockage</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Stratégie</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Revenir à la valeur par défaut</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Modifier...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>Les stratégies de rétention personnalisées remplacent la stratégie par défaut du coffre de stockage.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>Impossible de charger cet élément protégé.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Type d'élément protégé inconnu '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(par défaut)</translation>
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
        <translation>Chemin</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Options :</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Prendre un instantané du système de fichiers</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Toujours réanalyser les fichiers inchangés</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Je confirme que les clés EFS sont exportées</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Choisir des éléments...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Ajouter un fichier...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Exclure...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Ajouter un dossier...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Se connecter au partage réseau</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Inclure</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Exclure</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>Exclure (expression régulière)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Identifiants réseau</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Se connecter à %1 en tant que '%2'</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Sélectionner...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Sélectionnez les fichiers et dossiers à sauvegarder :</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>Parcourir un chemin UNC</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Afficher les fichiers cachés</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Calcul de la taille...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>Environ %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>Moins de %1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>Plus de %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Saisissez le chemin :</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Réseau</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Partage réseau :</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nom d'utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Réinitialiser</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Exclure</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Exclure...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Expression régulière</translation>
    </message>
    <message>
        <source>Enter a path or a pattern to exclude.</source>
        <translation>Saisissez un chemin ou un motif à exclure.</translation>
    </message>
    <message>
        <source>e.g.
- single-file.doc
- path/to/a/single-file.doc
- .cache
- /var/tmp
- *.avi
- download.r[0-9][0-9]</source>
        <translation>p. ex.
- fichier-unique.doc
- chemin/vers/fichier-unique.doc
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
        <translation>Commande :</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>Répertoire de travail :</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Enregistrer sous :</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(par défaut)</translation>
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
        <translation>Volume de spool :</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Par défaut (C:\)</translation>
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
        <translation>Valeur</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>Volume de spool :</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>Par défaut (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Ajouter un volume...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Ajouter tous les volumes critiques</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Volume %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Saisissez le volume :</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Not yet run</source>
        <translation>Jamais exécuté</translation>
    </message>
    <message>
        <source>No schedule</source>
        <translation>Aucune planification</translation>
    </message>
    <message>
        <source>Next %1</source>
        <translation>Prochaine %1</translation>
    </message>
    <message>
        <source>Uninitialized</source>
        <translation>Non initialisé</translation>
    </message>
    <message>
        <source>Storing %1 / %2</source>
        <translation>Stocke %1 / %2</translation>
    </message>
    <message>
        <source>Storing %1</source>
        <translation>Stocke %1</translation>
    </message>
    <message>
        <source>Logged in</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Protecting %1</source>
        <translation>Protège %1</translation>
    </message>
    <message>
        <source>Couldn't save changes.</source>
        <translation>Impossible d'enregistrer les modifications.</translation>
    </message>
    <message>
        <source>Your changes are kept on this computer. Retry now, or they are sent with the next save.</source>
        <translation>Vos modifications sont conservées sur cet ordinateur. Réessayez maintenant, ou elles seront envoyées lors du prochain enregistrement.</translation>
    </message>
    <message>
        <source>Saving changes...</source>
        <translation>Enregistrement des modifications...</translation>
    </message>
    <message>
        <source>Refreshing details...</source>
        <translation>Actualisation des détails...</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Opération</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the Protected Item "%1"?</source>
        <translation>Voulez-vous vraiment supprimer l'élément protégé « %1 » ?</translation>
    </message>
    <message>
        <source>Backup Options</source>
        <translation>Options de sauvegarde</translation>
    </message>
    <message>
        <source>Are you sure you want to remove the storage vault "%1"?</source>
        <translation>Voulez-vous vraiment supprimer le coffre de stockage « %1 » ?</translation>
    </message>
    <message>
        <source>Removing a storage vault will make it impossible to restore data!</source>
        <translation>Après la suppression d'un coffre de stockage, il sera impossible de restaurer ses données !</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Aucun coffre de stockage n'est disponible pour la restauration.</translation>
    </message>
    <message>
        <source>The help site has opened in your web browser.</source>
        <translation>Le site d'aide s'est ouvert dans votre navigateur web.</translation>
    </message>
    <message>
        <source>Some of your changes were not saved.</source>
        <translation>Certaines de vos modifications n'ont pas été enregistrées.</translation>
    </message>
    <message>
        <source>These settings were changed elsewhere while you edited them. The other change was kept:</source>
        <translation>Ces paramètres ont été modifiés ailleurs pendant que vous les modifiiez. L'autre modification a été conservée :</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sauvegarde</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restauration</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Compte</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Vue d'ensemble</translation>
    </message>
    <message>
        <source>Protected Items</source>
        <translation>Éléments protégés</translation>
    </message>
    <message>
        <source>Add Protected Item</source>
        <translation>Ajouter un élément protégé</translation>
    </message>
    <message>
        <source>Storage Vaults</source>
        <translation>Coffres de stockage</translation>
    </message>
    <message>
        <source>Add Storage Vault</source>
        <translation>Ajouter un coffre de stockage</translation>
    </message>
    <message>
        <source>Devices</source>
        <translation>Appareils</translation>
    </message>
    <message>
        <source>Account...</source>
        <translation>Compte...</translation>
    </message>
    <message>
        <source>Change account settings</source>
        <translation>Modifier les paramètres du compte</translation>
    </message>
    <message>
        <source>Scan for other installed products</source>
        <translation>Rechercher d'autres produits installés</translation>
    </message>
    <message>
        <source>Software</source>
        <translation>Logiciel</translation>
    </message>
    <message>
        <source>Version %1 "%2"</source>
        <translation>Version %1 « %2 »</translation>
    </message>
    <message>
        <source>Refreshing...</source>
        <translation>Actualisation...</translation>
    </message>
    <message>
        <source>Import...</source>
        <translation>Importer...</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avancé</translation>
    </message>
    <message>
        <source>Apply retention rules now</source>
        <translation>Appliquer les règles de rétention maintenant</translation>
    </message>
    <message>
        <source>Backup...</source>
        <translation>Sauvegarder...</translation>
    </message>
    <message>
        <source>Delete...</source>
        <translation>Supprimer...</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Modifier...</translation>
    </message>
    <message>
        <source>Export configuration</source>
        <translation>Exporter la configuration</translation>
    </message>
    <message>
        <source>Rebuild indexes</source>
        <translation>Reconstruire les index</translation>
    </message>
    <message>
        <source>Restore...</source>
        <translation>Restaurer...</translation>
    </message>
</context>
<context>
    <name>ISourceEngine</name>
    <message>
        <source>All databases are already selected for backup.
        To select a single database, first remove the "All database items" entry.</source>
        <translation>Toutes les bases de données sont déjà sélectionnées pour la sauvegarde.
        Pour choisir une seule base de données, retirez d'abord l'entrée "Tous les éléments de base de données".</translation>
    </message>
    <message>
        <source>Enter a single database table name:</source>
        <translation>Saisissez le nom d'une table de base de données :</translation>
    </message>
    <message>
        <source>All databases are already selected for backup.
To select a single database, first remove the "All database items" entry.</source>
        <translation>Toutes les bases de données sont déjà sélectionnées pour la sauvegarde.
Pour sélectionner une seule base de données, supprimez d'abord l'entrée "Tous les éléments de base de données".</translation>
    </message>
</context>
<context>
    <name>MySQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Choose databases...</source>
        <translation>Choisir des bases de données...</translation>
    </message>
    <message>
        <source>Choose databases</source>
        <translation>Choisir des bases de données</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Ajouter tous les éléments de base de données</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Ajouter un élément par son nom...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Inclure</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Exclure</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Tous les éléments de base de données</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Base de données '%1'</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nom d'utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Authentification</translation>
    </message>
    <message>
        <source>Host:</source>
        <translation>Hôte :</translation>
    </message>
    <message>
        <source>localhost</source>
        <translation>localhost</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Isolation:</source>
        <translation>Isolation :</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Transaction (InnoDB)</source>
        <translation>Transaction (InnoDB)</translation>
    </message>
    <message>
        <source>Lock tables (InnoDB, MyISAM)</source>
        <translation>Verrouiller les tables (InnoDB, MyISAM)</translation>
    </message>
    <message>
        <source>No isolation</source>
        <translation>Aucune isolation</translation>
    </message>
    <message>
        <source>Custom mysqldump path:</source>
        <translation>Chemin personnalisé de mysqldump :</translation>
    </message>
    <message>
        <source>Extra parameters:</source>
        <translation>Paramètres supplémentaires :</translation>
    </message>
    <message>
        <source>Spool to disk</source>
        <translation>Mettre en file sur disque</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avancé</translation>
    </message>
    <message>
        <source>A warning occurred while loading this MySQL backup.</source>
        <translation>Un avertissement est survenu lors du chargement de cette sauvegarde MySQL.</translation>
    </message>
    <message>
        <source>Unknown MySQL isolation mode: %1</source>
        <translation>Mode d'isolation MySQL inconnu : %1</translation>
    </message>
    <message>
        <source>Select a custom mysqldump binary...</source>
        <translation>Sélectionnez un exécutable mysqldump personnalisé...</translation>
    </message>
</context>
<context>
    <name>MSSQLEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Choisir des tables...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Ajouter tous les éléments de base de données</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Ajouter un élément par son nom...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Inclure</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Exclure</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Tous les éléments de base de données</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Base de données '%1'</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Serveur :</translation>
    </message>
    <message>
        <source>Instance name</source>
        <translation>Nom de l'instance</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Authentification :</translation>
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
        <translation>Nom d'utilisateur</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Backup type:</source>
        <translation>Type de sauvegarde :</translation>
    </message>
    <message>
        <source>Full (copy only)</source>
        <translation>Complète (copie uniquement)</translation>
    </message>
    <message>
        <source>Full (base image)</source>
        <translation>Complète (image de base)</translation>
    </message>
    <message>
        <source>Differential increment</source>
        <translation>Incrément différentiel</translation>
    </message>
    <message>
        <source>Log (truncating)</source>
        <translation>Journal (avec troncature)</translation>
    </message>
    <message>
        <source>Log (no truncation)</source>
        <translation>Journal (sans troncature)</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Choose tables...</source>
        <translation>Choisir des tables...</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Add all database items</source>
        <translation>Ajouter tous les éléments de base de données</translation>
    </message>
    <message>
        <source>Add single item by name...</source>
        <translation>Ajouter un élément par son nom...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Inclure</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Exclure</translation>
    </message>
    <message>
        <source>All database items</source>
        <translation>Tous les éléments de base de données</translation>
    </message>
    <message>
        <source>Database '%1'</source>
        <translation>Base de données '%1'</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Mode :</translation>
    </message>
    <message>
        <source>EDB and logs, truncate ("FULL")</source>
        <translation>EDB et journaux, tronquer ("FULL")</translation>
    </message>
    <message>
        <source>EDB and logs, no truncate ("COPY")</source>
        <translation>EDB et journaux, sans troncature ("COPY")</translation>
    </message>
    <message>
        <source>Logs only, truncate ("INCREMENTAL")</source>
        <translation>Journaux uniquement, tronquer ("INCREMENTAL")</translation>
    </message>
    <message>
        <source>Logs only, no truncate ("DIFFERENTIAL")</source>
        <translation>Journaux uniquement, sans troncature ("DIFFERENTIAL")</translation>
    </message>
    <message>
        <source>A warning occurred while loading this Exchange backup.</source>
        <translation>Un avertissement est survenu lors du chargement de cette sauvegarde Exchange.</translation>
    </message>
    <message>
        <source>Unrecognized Exchange backup type '%1', assuming 'FULL'</source>
        <translation>Type de sauvegarde Exchange '%1' non reconnu, 'FULL' est utilisé</translation>
    </message>
</context>
<context>
    <name>HyperVEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Virtual Machine</source>
        <translation>Machine virtuelle</translation>
    </message>
    <message>
        <source>Choose VMs...</source>
        <translation>Choisir des machines virtuelles...</translation>
    </message>
    <message>
        <source>Exclude file...</source>
        <translation>Exclure un fichier...</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Inclure</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Exclure</translation>
    </message>
    <message>
        <source>All VMs</source>
        <translation>Toutes les machines virtuelles</translation>
    </message>
    <message>
        <source>VM '%1'</source>
        <translation>Machine virtuelle '%1'</translation>
    </message>
    <message>
        <source>Select file...</source>
        <translation>Sélectionner un fichier...</translation>
    </message>
</context>
<context>
    <name>SQLBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>Item</source>
        <translation>Élément</translation>
    </message>
    <message>
        <source>Select %1 to back up...</source>
        <translation>Sélectionnez les %1 à sauvegarder...</translation>
    </message>
    <message>
        <source>Failed to browse %1.</source>
        <translation>Impossible de parcourir les %1.</translation>
    </message>
</context>
<context>
    <name>MSSQLBrowserDialog</name>
    <message>
        <source>Microsoft SQL Server databases</source>
        <translation>bases de données Microsoft SQL Server</translation>
    </message>
</context>
<context>
    <name>MySQLBrowserDialog</name>
    <message>
        <source>MySQL databases</source>
        <translation>bases de données MySQL</translation>
    </message>
</context>
<context>
    <name>ExchangeEDBBrowserDialog</name>
    <message>
        <source>Exchange Organization</source>
        <translation>Organisation Exchange</translation>
    </message>
    <message>
        <source>Microsoft Exchange databases</source>
        <translation>bases de données Microsoft Exchange</translation>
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
        <translation>machines virtuelles Hyper-V</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineProps</name>
    <message>
        <source>Unknown (%1)</source>
        <translation>Inconnu (%1)</translation>
    </message>
    <message>
        <source>Malformed property '%1', skipping</source>
        <translation>Propriété mal formée '%1', ignorée</translation>
    </message>
</context>
<context>
    <name>VSSWriterEngineFrame</name>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>VSS Writer</source>
        <translation>Writer VSS</translation>
    </message>
    <message>
        <source>Component</source>
        <translation>Composant</translation>
    </message>
    <message>
        <source>Mode:</source>
        <translation>Mode :</translation>
    </message>
    <message>
        <source>VSS Full</source>
        <translation>VSS complète</translation>
    </message>
    <message>
        <source>VSS Copy</source>
        <translation>VSS copie</translation>
    </message>
    <message>
        <source>VSS Incremental</source>
        <translation>VSS incrémentielle</translation>
    </message>
    <message>
        <source>VSS Differential</source>
        <translation>VSS différentielle</translation>
    </message>
    <message>
        <source>VSS Log</source>
        <translation>VSS journal</translation>
    </message>
    <message>
        <source>VSS Other</source>
        <translation>VSS autre</translation>
    </message>
    <message>
        <source>A warning occurred while loading this backup.</source>
        <translation>Un avertissement est survenu lors du chargement de cette sauvegarde.</translation>
    </message>
    <message>
        <source>All writer components</source>
        <translation>Tous les composants du writer</translation>
    </message>
</context>
<context>
    <name>VSSComponentBrowser</name>
    <message>
        <source>VSS Writer components</source>
        <translation>Composants des writers VSS</translation>
    </message>
    <message>
        <source>Select VSS Writer components for backup...</source>
        <translation>Sélectionnez les composants des writers VSS à sauvegarder...</translation>
    </message>
    <message>
        <source>Failed to browse VSS components.</source>
        <translation>Impossible de parcourir les composants VSS.</translation>
    </message>
</context>
<context>
    <name>SourceEditorFirstCreationWizard</name>
    <message>
        <source>New Protected Item</source>
        <translation>Nouvel élément protégé</translation>
    </message>
    <message>
        <source>Configure settings for the new Protected Item</source>
        <translation>Configurez les paramètres du nouvel élément protégé</translation>
    </message>
    <message>
        <source>Select items to be backed up</source>
        <translation>Choisissez ce qui sera sauvegardé</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Commandes</translation>
    </message>
    <message>
        <source>Add commands to run before or after the backup job</source>
        <translation>Ajoutez des commandes à exécuter avant ou après la sauvegarde</translation>
    </message>
    <message>
        <source>Schedules</source>
        <translation>Planifications</translation>
    </message>
    <message>
        <source>Choose when the backup job should run</source>
        <translation>Choisissez quand la sauvegarde s'exécute</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Rétention</translation>
    </message>
    <message>
        <source>Configure how many older backup snapshots to keep</source>
        <translation>Choisissez combien d'anciennes sauvegardes conserver</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Terminer</translation>
    </message>
    <message>
        <source>Process completed</source>
        <translation>Opération terminée</translation>
    </message>
    <message>
        <source>You have completed setting up the new Protected Item.</source>
        <translation>Le nouvel élément protégé est configuré.</translation>
    </message>
    <message>
        <source>Default (no extra commands)</source>
        <translation>Par défaut (aucune commande supplémentaire)</translation>
    </message>
    <message>
        <source>Run a backup now</source>
        <translation>Sauvegarder maintenant</translation>
    </message>
</context>
<context>
    <name>WinDiskEngineFrame</name>
    <message>
        <source>Disk</source>
        <translation>Disque</translation>
    </message>
    <message>
        <source>Data Size</source>
        <translation>Taille des données</translation>
    </message>
    <message>
        <source>Total Size</source>
        <translation>Taille totale</translation>
    </message>
    <message>
        <source>Forensic mode</source>
        <translation>Mode forensique</translation>
    </message>
    <message>
        <source>All disks (%1)</source>
        <translation>Tous les disques (%1)</translation>
    </message>
    <message>
        <source>Unlabelled partition</source>
        <translation>Partition sans nom</translation>
    </message>
    <message>
        <source>%1 volume</source>
        <translation>Volume %1</translation>
    </message>
    <message>
        <source>Failed to browse local disks</source>
        <translation>Impossible de lister les disques locaux</translation>
    </message>
    <message>
        <source>Protected Item using unsupported setting or feature</source>
        <translation>Élément protégé avec un paramètre non pris en charge</translation>
    </message>
    <message>
        <source>Missing selected disk</source>
        <translation>Disque sélectionné introuvable</translation>
    </message>
    <message>
        <source>Missing excluded disk</source>
        <translation>Disque exclu introuvable</translation>
    </message>
    <message>
        <source>Missing selected partition</source>
        <translation>Partition sélectionnée introuvable</translation>
    </message>
    <message>
        <source>Missing excluded partition</source>
        <translation>Partition exclue introuvable</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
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
        <translation>Serveur SSH :</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nom d'utilisateur :</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Authentification :</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Clé privée</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Clé privée :</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Vérification :</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Chemin personnalisé du fichier known_hosts...</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Accepter toute clé d'hôte</translation>
    </message>
    <message>
        <source>Native (~/.ssh/known_hosts and the system's known_hosts file)</source>
        <translation>Natif (~/.ssh/known_hosts et le fichier known_hosts du système)</translation>
    </message>
    <message>
        <source>Select a custom path to known_hosts file...</source>
        <translation>Sélectionner un chemin personnalisé vers le fichier known_hosts...</translation>
    </message>
    <message>
        <source>hostname:22</source>
        <translation>nomdhôte:22</translation>
    </message>
</context>
<context>
    <name>AddReplicaMemberDialog</name>
    <message>
        <source>MongoDB Replica Set Member</source>
        <translation>Membre du jeu de réplicas MongoDB</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresse :</translation>
    </message>
</context>
<context>
    <name>MongoDBBrowserDialog</name>
    <message>
        <source>MongoDB databases</source>
        <translation>bases de données MongoDB</translation>
    </message>
</context>
<context>
    <name>MongoDBEngineFrame</name>
    <message>
        <source>Authentication</source>
        <translation>Authentification</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avancé</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nom d'utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Authentication Database:</source>
        <translation>Base d'authentification :</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>Direct Connection</source>
        <translation>Connexion directe</translation>
    </message>
    <message>
        <source>SSH Tunnel</source>
        <translation>Tunnel SSH</translation>
    </message>
    <message>
        <source>Replica Set</source>
        <translation>Jeu de réplicas</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Serveur :</translation>
    </message>
    <message>
        <source>Members:</source>
        <translation>Membres :</translation>
    </message>
    <message>
        <source>Use SSL protocol</source>
        <translation>Utiliser le protocole SSL</translation>
    </message>
    <message>
        <source>Allow self-signed certificate</source>
        <translation>Accepter un certificat auto-signé</translation>
    </message>
    <message>
        <source>Allow invalid hostnames</source>
        <translation>Accepter les noms d'hôte non valides</translation>
    </message>
    <message>
        <source>The stored connection settings could not be read. They are kept as stored unless you change the connection here.</source>
        <translation>Les paramètres de connexion enregistrés sont illisibles. Ils sont conservés tels quels tant que vous ne modifiez pas la connexion ici.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Formulaire</translation>
    </message>
    <message>
        <source>CA file path:</source>
        <translation>Chemin du fichier CA :</translation>
    </message>
    <message>
        <source>Client certificate path:</source>
        <translation>Chemin du certificat client :</translation>
    </message>
    <message>
        <source>Client key password:</source>
        <translation>Mot de passe de la clé client :</translation>
    </message>
    <message>
        <source>Custom mongo shell path:</source>
        <translation>Chemin personnalisé du shell mongo :</translation>
    </message>
    <message>
        <source>Custom mongodump path:</source>
        <translation>Chemin personnalisé de mongodump :</translation>
    </message>
    <message>
        <source>Local address:</source>
        <translation>Adresse locale :</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>Nearest</source>
        <translation>Le plus proche</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Facultatif</translation>
    </message>
    <message>
        <source>Primary</source>
        <translation>Primaire</translation>
    </message>
    <message>
        <source>Primary Preferred</source>
        <translation>Primaire de préférence</translation>
    </message>
    <message>
        <source>Random</source>
        <translation>Aléatoire</translation>
    </message>
    <message>
        <source>Read Preference:</source>
        <translation>Préférence de lecture :</translation>
    </message>
    <message>
        <source>Remote address:</source>
        <translation>Adresse distante :</translation>
    </message>
    <message>
        <source>SSH Tunnel...</source>
        <translation>Tunnel SSH...</translation>
    </message>
    <message>
        <source>SSH Tunnel:</source>
        <translation>Tunnel SSH :</translation>
    </message>
    <message>
        <source>SSL</source>
        <translation>SSL</translation>
    </message>
    <message>
        <source>Secondary</source>
        <translation>Secondaire</translation>
    </message>
    <message>
        <source>Secondary Preferred</source>
        <translation>Secondaire de préférence</translation>
    </message>
    <message>
        <source>Select a .pem file that contains both the TLS/SSL certificate and key.</source>
        <translation>Sélectionnez un fichier .pem contenant à la fois le certificat TLS/SSL et la clé.</translation>
    </message>
    <message>
        <source>Select a Certificate Authority file...</source>
        <translation>Sélectionner un fichier d'autorité de certification...</translation>
    </message>
    <message>
        <source>Select a custom mongo shell binary...</source>
        <translation>Sélectionner un exécutable du shell mongo...</translation>
    </message>
    <message>
        <source>Select a custom mongodump binary...</source>
        <translation>Sélectionner un exécutable mongodump...</translation>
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
        <translation>Ajouter un coffre de stockage</translation>
    </message>
    <message>
        <source>Request a new Storage Vault from your storage provider:</source>
        <translation>Demander un nouveau coffre de stockage à votre fournisseur :</translation>
    </message>
    <message>
        <source>Custom...</source>
        <translation>Personnalisé...</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Chargement...</translation>
    </message>
    <message>
        <source>Couldn't load Storage Vaults from the server.</source>
        <translation>Impossible de charger les coffres de stockage depuis le serveur.</translation>
    </message>
    <message>
        <source>Invalid response from the server.</source>
        <translation>Réponse du serveur non valide.</translation>
    </message>
    <message>
        <source>Failed to add Storage Vault.</source>
        <translation>Impossible d'ajouter le coffre de stockage.</translation>
    </message>
    <message>
        <source>Failed to refresh Storage Vaults.</source>
        <translation>Impossible d'actualiser les coffres de stockage.</translation>
    </message>
</context>
<context>
    <name>B2BucketBrowserDialog</name>
    <message>
        <source>Couldn't retrieve list of buckets.</source>
        <translation>Impossible de récupérer la liste des buckets.</translation>
    </message>
    <message>
        <source>Couldn't create bucket.</source>
        <translation>Impossible de créer le bucket.</translation>
    </message>
</context>
<context>
    <name>CloudBucketBrowserDialog</name>
    <message>
        <source>Browse...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>Add new...</source>
        <translation>Ajouter...</translation>
    </message>
    <message>
        <source>Bucket</source>
        <translation>Bucket</translation>
    </message>
    <message>
        <source>Enter new bucket name:</source>
        <translation>Nom du nouveau bucket :</translation>
    </message>
</context>
<context>
    <name>DestinationEditorDialog</name>
    <message>
        <source>Storage Vault</source>
        <translation>Coffre de stockage</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Général</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Stockage</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Commande</translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation>Chiffrement</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Nom :</translation>
    </message>
    <message>
        <source>Retention:</source>
        <translation>Rétention :</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Modifier...</translation>
    </message>
    <message>
        <source>Unauthorized to make changes.</source>
        <translation>Non autorisé à effectuer des modifications.</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Non</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatique</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Activé</translation>
    </message>
    <message>
        <source>Retention policy applies individually for each Protected Item backed up inside this Storage Vault. Retention policies may be overridden for each Protected Item.</source>
        <translation>La politique de rétention s'applique séparément à chaque élément protégé sauvegardé dans ce coffre de stockage. Elle peut être remplacée pour chaque élément protégé.</translation>
    </message>
    <message>
        <source>Compression:</source>
        <translation>Compression :</translation>
    </message>
    <message>
        <source>Deduplication:</source>
        <translation>Déduplication :</translation>
    </message>
    <message>
        <source>Encryption:</source>
        <translation>Chiffrement :</translation>
    </message>
    <message>
        <source>Initialized:</source>
        <translation>Initialisé :</translation>
    </message>
    <message>
        <source>Key:</source>
        <translation>Clé :</translation>
    </message>
</context>
<context>
    <name>DestinationLocationDialog</name>
    <message>
        <source>Storage Location</source>
        <translation>Emplacement de stockage</translation>
    </message>
</context>
<context>
    <name>DestinationLocationFrame</name>
    <message>
        <source>Spanned</source>
        <translation>Réparti</translation>
    </message>
    <message>
        <source>Are you sure you want to continue?</source>
        <translation>Voulez-vous vraiment continuer ?</translation>
    </message>
    <message>
        <source>Local Path</source>
        <translation>Chemin local</translation>
    </message>
    <message>
        <source>Path:</source>
        <translation>Chemin :</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>Network share authentication</source>
        <translation>Authentification du partage réseau</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nom d'utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Effacer</translation>
    </message>
    <message>
        <source>If the bucket does not exist, it will be automatically created in the "US East (N. Virginia)" region.</source>
        <translation>Si le compartiment n'existe pas, il sera créé automatiquement dans la région « US East (N. Virginia) ».</translation>
    </message>
    <message>
        <source>Hostname:</source>
        <translation>Nom d'hôte :</translation>
    </message>
    <message>
        <source>Bucket ID:</source>
        <translation>ID du compartiment :</translation>
    </message>
    <message>
        <source>Bucket Key:</source>
        <translation>Clé du compartiment :</translation>
    </message>
    <message>
        <source>Access key:</source>
        <translation>Clé d'accès :</translation>
    </message>
    <message>
        <source>Secret key:</source>
        <translation>Clé secrète :</translation>
    </message>
    <message>
        <source>Bucket:</source>
        <translation>Compartiment :</translation>
    </message>
    <message>
        <source>Subdirectory:</source>
        <translation>Sous-dossier :</translation>
    </message>
    <message>
        <source>Region:</source>
        <translation>Région :</translation>
    </message>
    <message>
        <source>Use V2 signing</source>
        <translation>Utiliser la signature V2</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/config file)</source>
        <translation>Natif (fichier externe ~/.ssh/config)</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Private key</source>
        <translation>Clé privée</translation>
    </message>
    <message>
        <source>Native (external ~/.ssh/known_hosts file)</source>
        <translation>Natif (fichier externe ~/.ssh/known_hosts)</translation>
    </message>
    <message>
        <source>Allow any host key</source>
        <translation>Autoriser toute clé d'hôte</translation>
    </message>
    <message>
        <source>Custom path to known_hosts file...</source>
        <translation>Chemin personnalisé du fichier known_hosts...</translation>
    </message>
    <message>
        <source>Address:</source>
        <translation>Adresse :</translation>
    </message>
    <message>
        <source>Remote path:</source>
        <translation>Chemin distant :</translation>
    </message>
    <message>
        <source>Authentication:</source>
        <translation>Authentification :</translation>
    </message>
    <message>
        <source>Private key:</source>
        <translation>Clé privée :</translation>
    </message>
    <message>
        <source>Verification:</source>
        <translation>Vérification :</translation>
    </message>
    <message>
        <source>Plaintext</source>
        <translation>Non chiffré</translation>
    </message>
    <message>
        <source>Implicit FTPS</source>
        <translation>FTPS implicite</translation>
    </message>
    <message>
        <source>Explicit FTPS</source>
        <translation>FTPS explicite</translation>
    </message>
    <message>
        <source>Security:</source>
        <translation>Sécurité :</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port :</translation>
    </message>
    <message>
        <source>Directory:</source>
        <translation>Dossier :</translation>
    </message>
    <message>
        <source>Store in default home directory</source>
        <translation>Enregistrer dans le dossier personnel par défaut</translation>
    </message>
    <message>
        <source>Custom directory</source>
        <translation>Dossier personnalisé</translation>
    </message>
    <message>
        <source>Connections:</source>
        <translation>Connexions :</translation>
    </message>
    <message>
        <source>Accept invalid SSL certificate from the FTP server</source>
        <translation>Accepter un certificat SSL non valide du serveur FTP</translation>
    </message>
    <message>
        <source>Default (none)</source>
        <translation>Par défaut (aucun)</translation>
    </message>
    <message>
        <source>Realm address:</source>
        <translation>Adresse du domaine :</translation>
    </message>
    <message>
        <source>Account name:</source>
        <translation>Nom du compte :</translation>
    </message>
    <message>
        <source>Account key:</source>
        <translation>Clé du compte :</translation>
    </message>
    <message>
        <source>Container:</source>
        <translation>Conteneur :</translation>
    </message>
    <message>
        <source>The container will be automatically created if it does not exist.</source>
        <translation>Le conteneur sera créé automatiquement s'il n'existe pas.</translation>
    </message>
    <message>
        <source>Key ID:</source>
        <translation>ID de clé :</translation>
    </message>
    <message>
        <source>Application key:</source>
        <translation>Clé d'application :</translation>
    </message>
    <message>
        <source>Bucket name:</source>
        <translation>Nom du compartiment :</translation>
    </message>
    <message>
        <source>Optional settings</source>
        <translation>Paramètres facultatifs</translation>
    </message>
    <message>
        <source>Set to zero to use the default connection limit.</source>
        <translation>Indiquez zéro pour utiliser la limite de connexions par défaut.</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Avancé</translation>
    </message>
    <message>
        <source>Auth Endpoint:</source>
        <translation>Point de terminaison d'authentification :</translation>
    </message>
    <message>
        <source>API Key:</source>
        <translation>Clé API :</translation>
    </message>
    <message>
        <source>Domain name:</source>
        <translation>Nom de domaine :</translation>
    </message>
    <message>
        <source>Tenant name:</source>
        <translation>Nom du locataire :</translation>
    </message>
    <message>
        <source>Tenant ID:</source>
        <translation>ID du locataire :</translation>
    </message>
    <message>
        <source>Tenant Domain:</source>
        <translation>Domaine du locataire :</translation>
    </message>
    <message>
        <source>Trust ID:</source>
        <translation>ID de confiance :</translation>
    </message>
    <message>
        <source>Container Policy:</source>
        <translation>Stratégie du conteneur :</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Aucun</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Facultatif</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>If different from user domain</source>
        <translation>S'il diffère du domaine de l'utilisateur</translation>
    </message>
    <message>
        <source>If container does not exist</source>
        <translation>Si le conteneur n'existe pas</translation>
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
        <translation>Compatible S3</translation>
    </message>
    <message>
        <source>Amazon S3 China (Beijing) Isolated Region</source>
        <translation>Amazon S3 Chine (Pékin), région isolée</translation>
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
        <translation>AVERTISSEMENT : retirer un emplacement cible du groupe réparti peut empêcher l'application de retrouver des données. Avant de retirer un emplacement cible, assurez-vous que toutes les données ont été déplacées vers l'un des emplacements restants.</translation>
    </message>
    <message>
        <source>Windows network authentication</source>
        <translation>Authentification réseau Windows</translation>
    </message>
</context>
<context>
    <name>utilQuarnPolicy</name>
    <message>
        <source>Local Path: [%1]</source>
        <translation>Chemin local : [%1]</translation>
    </message>
    <message>
        <source>Spanned</source>
        <translation>Réparti</translation>
    </message>
    <message>
        <source>Storage</source>
        <translation>Stockage</translation>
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
        <translation>Compatible S3</translation>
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
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>Delete this snapshot...</source>
        <translation>Supprimer cet instantané...</translation>
    </message>
    <message>
        <source>Delete Files...</source>
        <translation>Supprimer les fichiers...</translation>
    </message>
    <message>
        <source>Select a Storage Vault</source>
        <translation>Sélectionnez un coffre de stockage</translation>
    </message>
    <message>
        <source>This wizard will guide you through the process of restoring your data.</source>
        <translation>Cet assistant vous guide pas à pas dans la restauration de vos données.</translation>
    </message>
    <message>
        <source>Please select a Storage Vault to restore from:</source>
        <translation>Sélectionnez le coffre de stockage à partir duquel restaurer :</translation>
    </message>
    <message>
        <source>No data is available inside the selected Storage Vault.</source>
        <translation>Aucune donnée n'est disponible dans le coffre de stockage sélectionné.</translation>
    </message>
    <message>
        <source>Select a Protected Item</source>
        <translation>Sélectionnez un élément protégé</translation>
    </message>
    <message>
        <source>Select a Protected Item to restore:</source>
        <translation>Sélectionnez l'élément protégé à restaurer :</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Élément protégé</translation>
    </message>
    <message>
        <source>Backup date</source>
        <translation>Date de sauvegarde</translation>
    </message>
    <message>
        <source>Show items from other devices</source>
        <translation>Afficher les éléments des autres appareils</translation>
    </message>
    <message>
        <source>Show unknown items</source>
        <translation>Afficher les éléments inconnus</translation>
    </message>
    <message>
        <source>Select items</source>
        <translation>Sélectionner les éléments</translation>
    </message>
    <message>
        <source>All items</source>
        <translation>Tous les éléments</translation>
    </message>
    <message>
        <source>Select items...</source>
        <translation>Sélectionner des éléments...</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Chemin</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modifié</translation>
    </message>
    <message>
        <source>Select an output directory</source>
        <translation>Sélectionnez un dossier de destination</translation>
    </message>
    <message>
        <source>Restore as:</source>
        <translation>Restaurer en tant que :</translation>
    </message>
    <message>
        <source>Files and Folders</source>
        <translation>Fichiers et dossiers</translation>
    </message>
    <message>
        <source>Download only, do not save</source>
        <translation>Télécharger uniquement, sans enregistrer</translation>
    </message>
    <message>
        <source>Program Input</source>
        <translation>Entrée de programme</translation>
    </message>
    <message>
        <source>Select an output directory:</source>
        <translation>Sélectionnez un dossier de destination :</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Parcourir...</translation>
    </message>
    <message>
        <source>Overwrite existing files</source>
        <translation>Écraser les fichiers existants</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Commande :</translation>
    </message>
    <message>
        <source>Process multiple files using:</source>
        <translation>Traiter plusieurs fichiers avec :</translation>
    </message>
    <message>
        <source>Multiple commands</source>
        <translation>Plusieurs commandes</translation>
    </message>
    <message>
        <source>Tar stream</source>
        <translation>Flux tar</translation>
    </message>
    <message>
        <source>Progress...</source>
        <translation>Progression...</translation>
    </message>
    <message>
        <source>No Storage Vaults are available for restore.</source>
        <translation>Aucun coffre de stockage n'est disponible pour la restauration.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this Storage Vault.</source>
        <translation>Impossible de récupérer la liste des instantanés de ce coffre de stockage.</translation>
    </message>
    <message>
        <source>Couldn't retrieve a list of snapshots from this destination!</source>
        <translation>Impossible de récupérer la liste des instantanés de cette destination !</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>%1 (Device "%2")</source>
        <translation>%1 (appareil « %2 »)</translation>
    </message>
    <message>
        <source>Latest</source>
        <translation>Le plus récent</translation>
    </message>
    <message>
        <source>%1 snapshot(s)</source>
        <translation>%1 instantané(s)</translation>
    </message>
    <message>
        <source>Delete backup job</source>
        <translation>Supprimer la tâche de sauvegarde</translation>
    </message>
    <message>
        <source>Are you sure you want to remove this backup job?
It will no longer be possible to recover data from this job.</source>
        <translation>Voulez-vous vraiment supprimer cette tâche de sauvegarde ?
Il ne sera plus possible de récupérer les données de cette tâche.</translation>
    </message>
    <message>
        <source>Delete Files</source>
        <translation>Supprimer les fichiers</translation>
    </message>
    <message>
        <source>Selected %1 items will be deleted permanently, folders with all their contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Les %1 éléments sélectionnés seront supprimés définitivement, les dossiers avec tout leur contenu. Voulez-vous continuer ?
La suppression est irréversible.</translation>
    </message>
    <message>
        <source>The output folder must be a full path.</source>
        <translation>Le dossier de sortie doit être un chemin complet.</translation>
    </message>
    <message>
        <source>The selected item will be deleted permanently, a folder with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>L'élément sélectionné sera supprimé définitivement, un dossier avec tout son contenu. Voulez-vous continuer ?
La suppression est irréversible.</translation>
    </message>
    <message>
        <source>The selected folder will be deleted permanently, with all its contents. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Le dossier sélectionné sera supprimé définitivement, avec tout son contenu. Voulez-vous continuer ?
La suppression est irréversible.</translation>
    </message>
    <message>
        <source>The selected file will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Le fichier sélectionné sera supprimé définitivement. Voulez-vous continuer ?
La suppression est irréversible.</translation>
    </message>
    <message>
        <source>Selected %1 files will be deleted permanently. Do you want to continue?
Deletion is irreversible.</source>
        <translation>Les %1 fichiers sélectionnés seront supprimés définitivement. Voulez-vous continuer ?
La suppression est irréversible.</translation>
    </message>
    <message>
        <source>deleted item</source>
        <translation>élément supprimé</translation>
    </message>
    <message>
        <source>%1 (deleted)</source>
        <translation>%1 (supprimé)</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SnapshotTreeWidget</name>
    <message>
        <source>Loading...</source>
        <translation>Chargement...</translation>
    </message>
    <message>
        <source>Couldn't retrieve file list for this snapshot!</source>
        <translation>Impossible de récupérer la liste des fichiers de cet instantané !</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::SearchResult</name>
    <message>
        <source>Search</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>Restore Selected Files...</source>
        <translation>Restaurer les fichiers sélectionnés...</translation>
    </message>
    <message>
        <source>Restore Selected Files</source>
        <translation>Restaurer les fichiers sélectionnés</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Nom de fichier</translation>
    </message>
    <message>
        <source>contains</source>
        <translation>contient</translation>
    </message>
    <message>
        <source>matches regex</source>
        <translation>correspond à l'expression régulière</translation>
    </message>
    <message>
        <source>equal</source>
        <translation>est égal à</translation>
    </message>
    <message>
        <source>Case Sensitive</source>
        <translation>Respecter la casse</translation>
    </message>
    <message>
        <source>File size...</source>
        <translation>Taille du fichier...</translation>
    </message>
    <message>
        <source>between</source>
        <translation>entre</translation>
    </message>
    <message>
        <source>and</source>
        <translation>et</translation>
    </message>
    <message>
        <source>File modification time...</source>
        <translation>Date de modification du fichier...</translation>
    </message>
    <message>
        <source>Snapshots</source>
        <translation>Instantanés</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modifié</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>File Path</source>
        <translation>Chemin du fichier</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>Select a backup to search.</source>
        <translation>Sélectionnez une sauvegarde dans laquelle rechercher.</translation>
    </message>
    <message>
        <source>Error loading search results.</source>
        <translation>Erreur lors du chargement des résultats de recherche.</translation>
    </message>
    <message>
        <source>B</source>
        <translation>o</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>Ko</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>Mo</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>To</translation>
    </message>
    <message>
        <source>Some folders could not be searched.</source>
        <translation>Certains dossiers n'ont pas pu être parcourus.</translation>
    </message>
    <message>
        <source>The selected files are from different backups. Select files of one backup to restore.</source>
        <translation>Les fichiers sélectionnés proviennent de sauvegardes différentes. Sélectionnez les fichiers d’une seule sauvegarde à restaurer.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::BackupWizard</name>
    <message>
        <source>Backup</source>
        <translation>Sauvegarde</translation>
    </message>
    <message>
        <source>Select a Protected Item to back up</source>
        <translation>Sélectionnez l'élément protégé à sauvegarder</translation>
    </message>
    <message>
        <source>Select a Storage Vault to back up to</source>
        <translation>Sélectionnez le coffre de stockage de destination</translation>
    </message>
    <message>
        <source>Show advanced options</source>
        <translation>Afficher les options avancées</translation>
    </message>
    <message>
        <source>Couldn't start the backup.</source>
        <translation>Impossible de démarrer la sauvegarde.</translation>
    </message>
</context>
<context>
    <name>pellory::vaults::ImportWizard</name>
    <message>
        <source>Import</source>
        <translation>Importer</translation>
    </message>
    <message>
        <source>Import settings from another backup product</source>
        <translation>Importer les paramètres d'un autre produit de sauvegarde</translation>
    </message>
    <message>
        <source>Couldn't retrieve product list for import.</source>
        <translation>Impossible de récupérer la liste des produits à importer.</translation>
    </message>
    <message>
        <source>Couldn't find any compatible backup products to import on this device.</source>
        <translation>Aucun produit de sauvegarde compatible à importer n'a été trouvé sur cet appareil.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserDialog</name>
    <message>
        <source>Logs</source>
        <translation>Journaux</translation>
    </message>
    <message>
        <source>View log</source>
        <translation>Voir le journal</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filtrer</translation>
    </message>
    <message>
        <source>Filter job list</source>
        <translation>Filtrer la liste des tâches</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Refresh job list</source>
        <translation>Actualiser la liste des tâches</translation>
    </message>
    <message>
        <source>Any type</source>
        <translation>Tous les types</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Sauvegarde</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restaurer</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Nettoyage</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Déverrouillage</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Suppression</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Mesure</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Mise à jour</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importation</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Réindexation</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Vérification</translation>
    </message>
    <message>
        <source>Any status</source>
        <translation>Tous les statuts</translation>
    </message>
    <message>
        <source>Any error status</source>
        <translation>Tous les statuts d'erreur</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Réussi</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>En cours</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>En cours (repris)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Délai dépassé</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Avertissement</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Quota exceeded</source>
        <translation>Quota dépassé</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Manqué</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Annulé</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Ignoré</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Abandonné</translation>
    </message>
    <message>
        <source>My device</source>
        <translation>Mon appareil</translation>
    </message>
    <message>
        <source>Any device</source>
        <translation>Tous les appareils</translation>
    </message>
    <message>
        <source>Any Protected Item</source>
        <translation>Tous les éléments protégés</translation>
    </message>
    <message>
        <source>Any Storage Vault</source>
        <translation>Tous les coffres de stockage</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserFrame</name>
    <message>
        <source>Frame</source>
        <translation>Cadre</translation>
    </message>
    <message>
        <source>Failed to retrieve job information.</source>
        <translation>Impossible de récupérer les informations des tâches.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::LogBrowserModel</name>
    <message>
        <source>unknown</source>
        <translation>inconnu</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>n/d</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Statut</translation>
    </message>
    <message>
        <source>Protected Item</source>
        <translation>Élément protégé</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Coffre de stockage</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Début</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Fin</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Durée</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Directories</source>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Uploaded</source>
        <translation>Envoyé</translation>
    </message>
    <message>
        <source>Downloaded</source>
        <translation>Téléchargé</translation>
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
        <translation>Opération</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Statut :</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durée :</translation>
    </message>
    <message>
        <source>ETA:</source>
        <translation>Temps restant :</translation>
    </message>
    <message>
        <source>Progress:</source>
        <translation>Progression :</translation>
    </message>
    <message>
        <source>Speed:</source>
        <translation>Vitesse :</translation>
    </message>
    <message>
        <source>Transfer:</source>
        <translation>Transfert :</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Logs...</source>
        <translation>Journaux...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annulation...</translation>
    </message>
    <message>
        <source>Couldn't cancel.</source>
        <translation>Impossible d'annuler.</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::ReportDataModel</name>
    <message>
        <source>Time</source>
        <translation>Heure</translation>
    </message>
    <message>
        <source>Message</source>
        <translation>Message</translation>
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
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Save...</source>
        <translation>Enregistrer...</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>Copier dans le presse-papiers</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Actualiser</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nom d'utilisateur :</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Nom du compte :</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type :</translation>
    </message>
    <message>
        <source>Total Size:</source>
        <translation>Taille totale :</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Statut :</translation>
    </message>
    <message>
        <source>Files:</source>
        <translation>Fichiers :</translation>
    </message>
    <message>
        <source>Started:</source>
        <translation>Début :</translation>
    </message>
    <message>
        <source>Directories:</source>
        <translation>Dossiers :</translation>
    </message>
    <message>
        <source>Stopped:</source>
        <translation>Fin :</translation>
    </message>
    <message>
        <source>Uploaded:</source>
        <translation>Envoyé :</translation>
    </message>
    <message>
        <source>Duration:</source>
        <translation>Durée :</translation>
    </message>
    <message>
        <source>Downloaded:</source>
        <translation>Téléchargé :</translation>
    </message>
    <message>
        <source>Protected Item:</source>
        <translation>Élément protégé :</translation>
    </message>
    <message>
        <source>Device:</source>
        <translation>Appareil :</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Coffre de stockage :</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version :</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Chemin</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Modified</source>
        <translation>Modifié</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Fichiers</translation>
    </message>
    <message>
        <source>Failed to load detail for this job.</source>
        <translation>Impossible de charger le détail de cette tâche.</translation>
    </message>
    <message>
        <source>Username: %1</source>
        <translation>Nom d'utilisateur : %1</translation>
    </message>
    <message>
        <source>Type: %1</source>
        <translation>Type : %1</translation>
    </message>
    <message>
        <source>Status: %1</source>
        <translation>Statut : %1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>Début : %1</translation>
    </message>
    <message>
        <source>Stopped: %1</source>
        <translation>Fin : %1</translation>
    </message>
    <message>
        <source>Duration: %1</source>
        <translation>Durée : %1</translation>
    </message>
    <message>
        <source>Protected Item: %1</source>
        <translation>Élément protégé : %1</translation>
    </message>
    <message>
        <source>Storage Vault: %1</source>
        <translation>Coffre de stockage : %1</translation>
    </message>
    <message>
        <source>Account Name: %1</source>
        <translation>Nom du compte : %1</translation>
    </message>
    <message>
        <source>Total Size: %1</source>
        <translation>Taille totale : %1</translation>
    </message>
    <message>
        <source>Files: %1</source>
        <translation>Fichiers : %1</translation>
    </message>
    <message>
        <source>Directories: %1</source>
        <translation>Dossiers : %1</translation>
    </message>
    <message>
        <source>Uploaded: %1</source>
        <translation>Envoyé : %1</translation>
    </message>
    <message>
        <source>Downloaded: %1</source>
        <translation>Téléchargé : %1</translation>
    </message>
    <message>
        <source>Device: %1</source>
        <translation>Appareil : %1</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Version : %1</translation>
    </message>
    <message>
        <source>Could not save the report to %1.</source>
        <translation>Impossible d'enregistrer le rapport dans %1.</translation>
    </message>
    <message>
        <source>Save report as...</source>
        <translation>Enregistrer le rapport sous...</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Fichiers texte (*.txt)</translation>
    </message>
    <message>
        <source>Report copied to clipboard.</source>
        <translation>Rapport copié dans le presse-papiers.</translation>
    </message>
    <message>
        <source>This snapshot is no longer in the Storage Vault: files were deleted from it later, and a new snapshot without them took its place, or the whole snapshot was deleted.</source>
        <translation>Cet instantané n'est plus dans le coffre de stockage : des fichiers en ont été supprimés plus tard et un nouvel instantané sans eux a pris sa place, ou l'instantané entier a été supprimé.</translation>
    </message>
    <message>
        <source>The snapshot that took its place holds the files that were kept.</source>
        <translation>L'instantané qui a pris sa place contient les fichiers conservés.</translation>
    </message>
    <message>
        <source>Show Its Files</source>
        <translation>Afficher ses fichiers</translation>
    </message>
</context>
<context>
    <name>pellory::mainwindow::SourceOverviewFrame</name>
    <message>
        <source>Frame</source>
        <translation>Cadre</translation>
    </message>
    <message>
        <source>Tasks</source>
        <translation>Tâches</translation>
    </message>
    <message>
        <source>Edit settings</source>
        <translation>Modifier les paramètres</translation>
    </message>
    <message>
        <source>Backup now</source>
        <translation>Sauvegarder maintenant</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
</context>
<context>
    <name>RegisterDeviceDialog</name>
    <message>
        <source>New Device</source>
        <translation>Nouvel appareil</translation>
    </message>
    <message>
        <source>This new device must be registered into your backup account.

Enter a name for the new device:</source>
        <translation>Ce nouvel appareil doit être enregistré dans votre compte de sauvegarde.

Saisissez un nom pour le nouvel appareil :</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Nom de l'appareil</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>S'inscrire</translation>
    </message>
</context>
<context>
    <name>UserSettingsDialog</name>
    <message>
        <source>Unlock automatically at startup for %1 on this computer</source>
        <translation>Déverrouiller automatiquement au démarrage pour %1 sur cet ordinateur</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Compte</translation>
    </message>
    <message>
        <source>Allow ## to browse file names</source>
        <translation>Autoriser ## à parcourir les noms de fichiers</translation>
    </message>
    <message>
        <source>Change...</source>
        <translation>Modifier...</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message>
        <source>Receive backup reports</source>
        <translation>Recevoir les rapports de sauvegarde</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>Adresse e-mail :</translation>
    </message>
    <message>
        <source>Language:</source>
        <translation>Langue :</translation>
    </message>
    <message>
        <source>Timezone:</source>
        <translation>Fuseau horaire :</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Nom d'utilisateur :</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Mot de passe :</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>Serveur :</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Préférences</translation>
    </message>
    <message>
        <source>Account Name:</source>
        <translation>Nom du compte :</translation>
    </message>
    <message>
        <source>Lock...</source>
        <translation>Verrouiller...</translation>
    </message>
    <message>
        <source>Allow ## to reset my password</source>
        <translation>Autoriser ## à réinitialiser mon mot de passe</translation>
    </message>
    <message>
        <source>Unlock automatically at startup</source>
        <translation>Déverrouiller automatiquement au démarrage</translation>
    </message>
    <message>
        <source>Allow %1 to reset my password</source>
        <translation>Autoriser %1 à réinitialiser mon mot de passe</translation>
    </message>
    <message>
        <source>Allow %1 to view file names</source>
        <translation>Autoriser %1 à voir les noms de fichiers</translation>
    </message>
    <message>
        <source>Couldn't change whether file names may be viewed.</source>
        <translation>Impossible de modifier l'autorisation d'afficher les noms de fichiers.</translation>
    </message>
    <message>
        <source>Couldn't change whether the application unlocks automatically.</source>
        <translation>Impossible de modifier le déverrouillage automatique de l'application.</translation>
    </message>
    <message>
        <source>Do you want to continue?</source>
        <translation>Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>Scheduled backups will no longer run in the background.</source>
        <translation>Les sauvegardes planifiées ne s'exécuteront plus en arrière-plan.</translation>
    </message>
    <message>
        <source>Scheduled backups will still run in the background.</source>
        <translation>Les sauvegardes planifiées continueront de s'exécuter en arrière-plan.</translation>
    </message>
    <message>
        <source>This action will disconnect you from the server.</source>
        <translation>Cette action vous déconnectera du serveur.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Cette action verrouillera l'application : votre mot de passe sera nécessaire pour l'ouvrir.</translation>
    </message>
</context>
<context>
    <name>HeldChangesBox</name>
    <message>
        <source>Some of your changes have not been saved to the server yet.</source>
        <translation>Certaines de vos modifications n'ont pas encore été enregistrées sur le serveur.</translation>
    </message>
    <message>
        <source>Send them now, keep them on this computer to be sent the next time you sign in to this account on this server, or discard them?</source>
        <translation>Les envoyer maintenant, les conserver sur cet ordinateur pour les envoyer lors de votre prochaine connexion à ce compte sur ce serveur, ou les abandonner ?</translation>
    </message>
    <message>
        <source>They could not be sent.</source>
        <translation>Elles n'ont pas pu être envoyées.</translation>
    </message>
    <message>
        <source>Send now</source>
        <translation>Envoyer maintenant</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Conserver</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Abandonner</translation>
    </message>
    <message>
        <source>Couldn't keep your changes on this computer.</source>
        <translation>Impossible de conserver vos modifications sur cet ordinateur.</translation>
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
        <translation>Actualités</translation>
    </message>
    <message>
        <source>Couldn't load news</source>
        <translation>Impossible de charger les actualités</translation>
    </message>
    <message>
        <source>Want to protect more data?</source>
        <translation>Vous voulez protéger davantage de données ?</translation>
    </message>
    <message>
        <source>Add a new Protected Item</source>
        <translation>Ajouter un nouvel élément protégé</translation>
    </message>
    <message>
        <source>Protecting %1 of %2 allowed</source>
        <translation>Protège %1 sur %2 autorisés</translation>
    </message>
    <message>
        <source>Protecting %1 devices of %2 allowed</source>
        <translation>Protège %1 appareils sur %2 autorisés</translation>
    </message>
    <message>
        <source>Storing %1 of %2 allowed</source>
        <translation>Stocke %1 sur %2 autorisés</translation>
    </message>
    <message>
        <source>You have no Protected Items!
Get started by adding one</source>
        <translation>Vous n'avez aucun élément protégé !
Commencez par en ajouter un</translation>
    </message>
    <message>
        <source>Dashboard</source>
        <translation>Tableau de bord</translation>
    </message>
</context>
<context>
    <name>UserChangePasswordDialog</name>
    <message>
        <source>Change password</source>
        <translation>Changer le mot de passe</translation>
    </message>
    <message>
        <source>Current password is incorrect</source>
        <translation>Le mot de passe actuel est incorrect</translation>
    </message>
    <message>
        <source>Current password:</source>
        <translation>Mot de passe actuel :</translation>
    </message>
    <message>
        <source>Failed to change password.</source>
        <translation>Impossible de changer le mot de passe.</translation>
    </message>
    <message>
        <source>New password must be at least 8 characters</source>
        <translation>Le nouveau mot de passe doit comporter au moins 8 caractères</translation>
    </message>
    <message>
        <source>New password:</source>
        <translation>Nouveau mot de passe :</translation>
    </message>
    <message>
        <source>Re-enter password:</source>
        <translation>Confirmer le mot de passe :</translation>
    </message>
    <message>
        <source>Re-entered password does not match</source>
        <translation>Le mot de passe confirmé ne correspond pas</translation>
    </message>
    <message>
        <source>The application will log out after changing password.</source>
        <translation>L'application se déconnectera après le changement de mot de passe.</translation>
    </message>
    <message>
        <source>Working, please wait...</source>
        <translation>Traitement en cours, veuillez patienter...</translation>
    </message>
</context>
</TS>
