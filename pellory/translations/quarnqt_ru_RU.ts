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
    <message>
        <source>Hourly</source>
        <translation>Ежечасно</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Ежедневно</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Еженедельно</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Ежемесячно</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Однократно</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Периодически</translation>
    </message>
    <message>
        <source>%1 minute(s) past the hour</source>
        <translation>%1 мин. после начала часа</translation>
    </message>
    <message>
        <source>Every %1 at %2:%3</source>
        <translation>Каждый %1 в %2:%3</translation>
    </message>
    <message>
        <source>Every month, on the %1 at %2:%3</source>
        <translation>Каждый месяц, %1 в %2:%3</translation>
    </message>
    <message>
        <source>Every %1</source>
        <translation>Каждые %1</translation>
    </message>
    <message>
        <source>offset by %1</source>
        <translation>со смещением %1</translation>
    </message>
    <message>
        <source>New Schedule (%1)</source>
        <translation>Новое расписание (%1)</translation>
    </message>
</context>
<context>
    <name>CommandEditor</name>
    <message>
        <source>Frame</source>
        <translation>Рамка</translation>
    </message>
    <message>
        <source>Run</source>
        <translation>Запуск</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Команда</translation>
    </message>
    <message>
        <source>Before</source>
        <translation>До</translation>
    </message>
    <message>
        <source>After</source>
        <translation>После</translation>
    </message>
</context>
<context>
    <name>PrePostCommandEditorDialog</name>
    <message>
        <source>Command</source>
        <translation>Команда</translation>
    </message>
    <message>
        <source>Run at:</source>
        <translation>Запуск:</translation>
    </message>
    <message>
        <source>Before task</source>
        <translation>До задачи</translation>
    </message>
    <message>
        <source>After task</source>
        <translation>После задачи</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Команда:</translation>
    </message>
</context>
<context>
    <name>BackupJobAdvancedOptionsWidget</name>
    <message>
        <source>Form</source>
        <translation>Форма</translation>
    </message>
    <message>
        <source>Skip if already running</source>
        <translation>Пропустить, если уже выполняется</translation>
    </message>
    <message>
        <source>Skip this scheduled backup job if another backup job is already running for the same Protected Item and Storage Vault.</source>
        <translation>Пропустить это запланированное задание, если для того же Protected Item и Storage Vault уже выполняется другое.</translation>
    </message>
    <message>
        <source>Cancel if still running after:</source>
        <translation>Отменить, если выполняется дольше:</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Часы</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Минуты</translation>
    </message>
    <message>
        <source>Limit Storage Vault speed:</source>
        <translation>Ограничить скорость Storage Vault:</translation>
    </message>
    <message>
        <source> MB/s</source>
        <translation> МБ/с</translation>
    </message>
    <message>
        <source>Limit backup to use only 1 disk thread</source>
        <translation>Использовать только 1 поток диска</translation>
    </message>
    <message>
        <source>Prefer temporary files instead of RAM (slower)</source>
        <translation>Временные файлы вместо ОЗУ (медленнее)</translation>
    </message>
    <message>
        <source>Allow backup of zero files to succeed</source>
        <translation>Считать успешной копию без файлов</translation>
    </message>
</context>
<context>
    <name>ScheduleEditorDialog</name>
    <message>
        <source>Schedule</source>
        <translation>Расписание</translation>
    </message>
    <message>
        <source>Hourly</source>
        <translation>Ежечасно</translation>
    </message>
    <message>
        <source>Daily</source>
        <translation>Ежедневно</translation>
    </message>
    <message>
        <source>Weekly</source>
        <translation>Еженедельно</translation>
    </message>
    <message>
        <source>Monthly</source>
        <translation>Ежемесячно</translation>
    </message>
    <message>
        <source>Once only</source>
        <translation>Однократно</translation>
    </message>
    <message>
        <source>Periodic</source>
        <translation>Периодически</translation>
    </message>
    <message>
        <source>Minutes past hour:</source>
        <translation>Минут после начала часа:</translation>
    </message>
    <message>
        <source>Hour:</source>
        <translation>Час:</translation>
    </message>
    <message>
        <source>Day of week:</source>
        <translation>День недели:</translation>
    </message>
    <message>
        <source>Sun</source>
        <translation>Вс</translation>
    </message>
    <message>
        <source>Mon</source>
        <translation>Пн</translation>
    </message>
    <message>
        <source>Tue</source>
        <translation>Вт</translation>
    </message>
    <message>
        <source>Wed</source>
        <translation>Ср</translation>
    </message>
    <message>
        <source>Thu</source>
        <translation>Чт</translation>
    </message>
    <message>
        <source>Fri</source>
        <translation>Пт</translation>
    </message>
    <message>
        <source>Sat</source>
        <translation>Сб</translation>
    </message>
    <message>
        <source>Day of month:</source>
        <translation>День месяца:</translation>
    </message>
    <message>
        <source>Date (once only):</source>
        <translation>Дата (однократно):</translation>
    </message>
    <message>
        <source>Frequency:</source>
        <translation>Частота:</translation>
    </message>
    <message>
        <source>Offset:</source>
        <translation>Смещение:</translation>
    </message>
    <message>
        <source> minute(s)</source>
        <translation> мин.</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Следующий</translation>
    </message>
    <message>
        <source>none</source>
        <translation>нет</translation>
    </message>
</context>
<context>
    <name>BackupRuleEditorDialog</name>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Время</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Команда</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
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
        <translation>Тип</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Описание</translation>
    </message>
    <message>
        <source>Also run:</source>
        <translation>Также запускать:</translation>
    </message>
    <message>
        <source>When PC starts</source>
        <translation>При запуске ПК</translation>
    </message>
    <message>
        <source>When PC starts, if the last job was Missed</source>
        <translation>При запуске ПК, если последнее задание пропущено</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>неизвестно</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Расписание</translation>
    </message>
</context>
<context>
    <name>RetentionRangeEditor</name>
    <message>
        <source>Retention Range</source>
        <translation>Диапазон хранения</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Диапазон</translation>
    </message>
    <message>
        <source>Last [...] backups</source>
        <translation>Последние [...] копий</translation>
    </message>
    <message>
        <source>All backups in the last [...]</source>
        <translation>Все копии за последние [...]</translation>
    </message>
    <message>
        <source>All backups newer than a specific date</source>
        <translation>Все копии новее указанной даты</translation>
    </message>
    <message>
        <source>One backup each day, for the last [...] days</source>
        <translation>Одна копия в день за последние [...] дней</translation>
    </message>
    <message>
        <source>One backup each week, for the last [...] weeks</source>
        <translation>Одна копия в неделю за последние [...] недель</translation>
    </message>
    <message>
        <source>One backup each month, for the last [...] months</source>
        <translation>Одна копия в месяц за последние [...] месяцев</translation>
    </message>
    <message>
        <source>Backups:</source>
        <translation>Копии:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Дата:</translation>
    </message>
    <message>
        <source>Days:</source>
        <translation>Дни:</translation>
    </message>
    <message>
        <source>Weeks:</source>
        <translation>Недели:</translation>
    </message>
    <message>
        <source>every</source>
        <translation>каждый</translation>
    </message>
    <message>
        <source>Months:</source>
        <translation>Месяцы:</translation>
    </message>
    <message>
        <source>on day</source>
        <translation>в день</translation>
    </message>
    <message>
        <source>Sunday</source>
        <translation>воскресенье</translation>
    </message>
    <message>
        <source>Monday</source>
        <translation>понедельник</translation>
    </message>
    <message>
        <source>Tuesday</source>
        <translation>вторник</translation>
    </message>
    <message>
        <source>Wednesday</source>
        <translation>среда</translation>
    </message>
    <message>
        <source>Thursday</source>
        <translation>четверг</translation>
    </message>
    <message>
        <source>Friday</source>
        <translation>пятница</translation>
    </message>
    <message>
        <source>Saturday</source>
        <translation>суббота</translation>
    </message>
</context>
<context>
    <name>RetentionPolicyEditor</name>
    <message>
        <source>Retention Policy</source>
        <translation>Политика хранения</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Хранение</translation>
    </message>
    <message>
        <source>Keep all backups forever</source>
        <translation>Хранить все копии всегда</translation>
    </message>
    <message>
        <source>Only keep...</source>
        <translation>Хранить только...</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Диапазон</translation>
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
<context>
    <name>SourceEditorDialog</name>
    <message>
        <source>Protected Item</source>
        <translation>Защищаемый элемент</translation>
    </message>
    <message>
        <source>General</source>
        <translation>Общие</translation>
    </message>
    <message>
        <source>Items</source>
        <translation>Элементы</translation>
    </message>
    <message>
        <source>Commands</source>
        <translation>Команды</translation>
    </message>
    <message>
        <source>Schedule</source>
        <translation>Расписание</translation>
    </message>
    <message>
        <source>Retention</source>
        <translation>Хранение</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Имя:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Тип:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Storage Vault</source>
        <translation>Хранилище</translation>
    </message>
    <message>
        <source>Policy</source>
        <translation>Политика</translation>
    </message>
    <message>
        <source>Revert to default</source>
        <translation>Вернуть по умолчанию</translation>
    </message>
    <message>
        <source>Edit...</source>
        <translation>Изменить...</translation>
    </message>
    <message>
        <source>Any custom Retention policies will override the default policy for the Storage Vault.</source>
        <translation>Собственные политики хранения заменяют политику хранилища по умолчанию.</translation>
    </message>
    <message>
        <source>Couldn't load this Protected Item.</source>
        <translation>Не удалось загрузить этот защищаемый элемент.</translation>
    </message>
    <message>
        <source>Unrecognized Protected Item type '%1'</source>
        <translation>Неизвестный тип защищаемого элемента '%1'</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>неизвестно</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(по умолчанию)</translation>
    </message>
</context>
<context>
    <name>FileEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Путь</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Параметры:</translation>
    </message>
    <message>
        <source>Take filesystem snapshot</source>
        <translation>Снимок файловой системы</translation>
    </message>
    <message>
        <source>Always re-scan unchanged files</source>
        <translation>Всегда проверять неизменённые файлы</translation>
    </message>
    <message>
        <source>I confirm EFS keys are exported</source>
        <translation>Подтверждаю, что ключи EFS экспортированы</translation>
    </message>
    <message>
        <source>Choose items...</source>
        <translation>Выбрать элементы...</translation>
    </message>
    <message>
        <source>Add single file...</source>
        <translation>Добавить файл...</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Исключить...</translation>
    </message>
    <message>
        <source>Add single folder...</source>
        <translation>Добавить папку...</translation>
    </message>
    <message>
        <source>Log in to network share</source>
        <translation>Войти в сетевую папку</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Включить</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Исключить</translation>
    </message>
    <message>
        <source>Exclude regex</source>
        <translation>Исключить (рег. выражение)</translation>
    </message>
    <message>
        <source>Network credentials</source>
        <translation>Сетевые учётные данные</translation>
    </message>
    <message>
        <source>Log in to %1 as user '%2'</source>
        <translation>Вход в %1 как пользователь '%2'</translation>
    </message>
</context>
<context>
    <name>TreeFileFolderPicker</name>
    <message>
        <source>Select...</source>
        <translation>Выбор...</translation>
    </message>
    <message>
        <source>Select files and folders to back up:</source>
        <translation>Выберите файлы и папки для резервного копирования:</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Browse UNC path</source>
        <translation>Обзор пути UNC</translation>
    </message>
    <message>
        <source>Show hidden files</source>
        <translation>Показывать скрытые файлы</translation>
    </message>
    <message>
        <source>Calculating size...</source>
        <translation>Вычисление размера...</translation>
    </message>
    <message>
        <source>Approximately %1</source>
        <translation>Примерно %1</translation>
    </message>
    <message>
        <source>Under %1</source>
        <translation>Менее %1</translation>
    </message>
    <message>
        <source>Over %1</source>
        <translation>Более %1</translation>
    </message>
    <message>
        <source>Enter path:</source>
        <translation>Введите путь:</translation>
    </message>
</context>
<context>
    <name>WinSmbCredentialsDialog</name>
    <message>
        <source>Network</source>
        <translation>Сеть</translation>
    </message>
    <message>
        <source>Network share:</source>
        <translation>Сетевая папка:</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>Имя пользователя:</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Пароль:</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Сбросить</translation>
    </message>
</context>
<context>
    <name>FileItemEditorDialog</name>
    <message>
        <source>Exclude</source>
        <translation>Исключить</translation>
    </message>
    <message>
        <source>Exclude...</source>
        <translation>Исключить...</translation>
    </message>
    <message>
        <source>Regular expression</source>
        <translation>Регулярное выражение</translation>
    </message>
</context>
<context>
    <name>StdoutEngineFrame</name>
    <message>
        <source>Command:</source>
        <translation>Команда:</translation>
    </message>
    <message>
        <source>Working directory:</source>
        <translation>Рабочая папка:</translation>
    </message>
    <message>
        <source>Save as:</source>
        <translation>Сохранить как:</translation>
    </message>
    <message>
        <source>(default)</source>
        <translation>(по умолчанию)</translation>
    </message>
</context>
<context>
    <name>SystemStateEngineFrame</name>
    <message>
        <source>Spool volume:</source>
        <translation>Том буфера:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>По умолчанию (C:\)</translation>
    </message>
</context>
<context>
    <name>WindowsSystemEngineFrame</name>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Значение</translation>
    </message>
    <message>
        <source>Spool volume:</source>
        <translation>Том буфера:</translation>
    </message>
    <message>
        <source>Default (C:\)</source>
        <translation>По умолчанию (C:\)</translation>
    </message>
    <message>
        <source>Add Volume...</source>
        <translation>Добавить том...</translation>
    </message>
    <message>
        <source>Add all critical volumes</source>
        <translation>Добавить все критические тома</translation>
    </message>
    <message>
        <source>Volume %1</source>
        <translation>Том %1</translation>
    </message>
    <message>
        <source>Enter volume:</source>
        <translation>Введите том:</translation>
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
