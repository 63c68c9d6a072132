<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en_US">
<context>
    <name>CommandWorker</name>
    <message>
        <source>Failed to launch helper binary: %1 (%2)</source>
        <translation>Не удалось запустить вспомогательную программу: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>ErrorDialog</name>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Couldn't find application component!</source>
        <translation>Не найден компонент приложения!</translation>
    </message>
</context>
<context>
    <name>utilFormat</name>
    <message>
        <source>B</source>
        <translation>Б</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>КБ</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>МБ</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>ГБ</translation>
    </message>
    <message>
        <source>TB</source>
        <translation>ТБ</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>Воскресенье</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>Понедельник</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>Вторник</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>Среда</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>Четверг</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>Пятница</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>Суббота</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1-й</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1-й</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1-й</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1-й</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <translation>%1 в %2</translation>
    </message>
    <message>
        <source>Yesterday</source>
        <translation>Вчера</translation>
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
        <translation>Сегодня в %1</translation>
    </message>
    <message>
        <source>Yesterday at %1</source>
        <translation>Вчера в %1</translation>
    </message>
</context>
<context>
    <name>ProfileManager</name>
    <message>
        <source>Malformed response from the server.</source>
        <translation>Некорректный ответ сервера.</translation>
    </message>
    <message>
        <source>Username mismatch.</source>
        <translation>Имя пользователя не совпадает.</translation>
    </message>
    <message>
        <source>Failed to save changes to the server!</source>
        <translation>Не удалось сохранить изменения на сервере!</translation>
    </message>
</context>
<context>
    <name>utilQuarn</name>
    <message>
        <source>Success</source>
        <translation>Успешно</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Выполняется</translation>
    </message>
    <message>
        <source>Running (revived)</source>
        <translation>Выполняется (возобновлено)</translation>
    </message>
    <message>
        <source>Timed out</source>
        <translation>Время истекло</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Предупреждение</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Quota Exceeded</source>
        <translation>Квота превышена</translation>
    </message>
    <message>
        <source>Missed</source>
        <translation>Пропущено по расписанию</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Отменено</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Пропущено</translation>
    </message>
    <message>
        <source>Abandoned</source>
        <translation>Заброшено</translation>
    </message>
    <message>
        <source>Unknown (%1)</source>
        <translation>Неизвестно (%1)</translation>
    </message>
    <message>
        <source>Backup</source>
        <translation>Резервное копирование</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановление</translation>
    </message>
    <message>
        <source>Cleanup</source>
        <translation>Очистка</translation>
    </message>
    <message>
        <source>Unlock</source>
        <translation>Разблокировка</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удаление</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Измерение</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Обновление</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Reindex</source>
        <translation>Переиндексация</translation>
    </message>
    <message>
        <source>Verify</source>
        <translation>Проверка</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Хранить все резервные копии всегда</translation>
    </message>
    <message>
        <source>New Storage Vault (%1)</source>
        <translation>Новый Storage Vault (%1)</translation>
    </message>
</context>
<context>
    <name>QuarnQT</name>
    <message>
        <source>Lost connection to local service.</source>
        <translation>Потеряно соединение с локальной службой.</translation>
    </message>
    <message>
        <source>Couldn't start the application again.</source>
        <translation>Не удалось перезапустить приложение.</translation>
    </message>
    <message>
        <source>This action will lock the app, so that your password is required to open it.</source>
        <translation>Приложение будет заблокировано, и для его открытия потребуется пароль.</translation>
    </message>
</context>
<context>
    <name>LoginDialog</name>
    <message>
        <source>Sign in</source>
        <translation>Войти</translation>
    </message>
</context>
<context>
    <name>BackgroundedTrayIcon</name>
    <message>
        <source>Logged in as %1</source>
        <translation>Выполнен вход: %1</translation>
    </message>
    <message>
        <source>Not logged in</source>
        <translation>Вход не выполнен</translation>
    </message>
    <message>
        <source>Show interface...</source>
        <translation>Показать интерфейс...</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Выход</translation>
    </message>
</context>
<context>
    <name>ProgressBarModel</name>
    <message>
        <source>Starting...</source>
        <translation>Запуск...</translation>
    </message>
    <message>
        <source>[%1] Item %2 (%3) of %4 (%5)</source>
        <translation>[%1] Элемент %2 (%3) из %4 (%5)</translation>
    </message>
    <message>
        <source>%1 error(s)</source>
        <translation>Ошибок: %1</translation>
    </message>
    <message>
        <source>Item %1 (%2)</source>
        <translation>Элемент %1 (%2)</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Отмена...</translation>
    </message>
    <message>
        <source>Working...</source>
        <translation>Выполняется...</translation>
    </message>
    <message>
        <source>Failed (exit code %1)</source>
        <translation>Ошибка (код выхода %1)</translation>
    </message>
</context>
</TS>
