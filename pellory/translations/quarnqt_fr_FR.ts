<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en_US">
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
</context>
<context>
    <name>utilFormat</name>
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
        <translation>Nouveau Storage Vault (%1)</translation>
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
        <translation>Ignorer cette sauvegarde planifiée si une autre sauvegarde est déjà en cours pour le même Protected Item et le même Storage Vault.</translation>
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
        <translation>Limiter la vitesse du Storage Vault :</translation>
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
        <translation>Protected Item :</translation>
    </message>
    <message>
        <source>Storage Vault:</source>
        <translation>Storage Vault :</translation>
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
        <source>Sign in</source>
        <translation>Se connecter</translation>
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
        <source>Windows network authentication</source>
        <translation>Authentification réseau Windows</translation>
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
</context>
</TS>
