<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en_US">
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Falha ao iniciar o programa auxiliar: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Erro</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Não foi possível encontrar um componente do aplicativo!</translation>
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
        <translation>Domingo</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Segunda-feira</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Terça-feira</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Quarta-feira</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Quinta-feira</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Sexta-feira</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Sábado</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1º</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1º</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1º</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1º</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 às %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Ontem</translation>
    </message>
    <message>
        <source>%1 on %2</source>
        <translation>%1 em %2</translation>
    </message>
    <message>
        <source>%1 in %2</source>
        <translation>%1 em %2</translation>
    </message>
    <message>
        <source>Today at %1</source>
        <translation>Hoje às %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Ontem às %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Resposta do servidor malformada.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>O nome de usuário não corresponde.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Falha ao salvar as alterações no servidor!</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Sucesso</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Em execução</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>Em execução (retomado)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Tempo esgotado</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Cota excedida</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Perdido</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Ignorado</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Abandonado</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Desconhecido (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Backup</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Restauração</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Limpeza</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Desbloqueio</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Exclusão</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Medição</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Atualização</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Importação</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Reindexação</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Verificação</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Manter todos os backups para sempre</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Novo Storage Vault (%1)</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Conexão com o serviço local perdida.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Não foi possível reiniciar o aplicativo.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Esta ação bloqueará o aplicativo, e sua senha será exigida para abri-lo.</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Sign in</source>
        <translation>Entrar</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Conectado como %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Não conectado</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Mostrar interface...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Sair</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Iniciando...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Item %2 (%3) de %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>%1 erro(s)</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Item %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Cancelando...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>Trabalhando...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Falhou (código de saída %1)</translation>
    </message>
</context>
</TS>
