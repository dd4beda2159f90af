#include "shell/Library.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/i18n/QtBaseTranslation.h"
#include "platform/report/FieldText.h"
#include "platform/report/FormatSettings.h"
#include "platform/report/Mask.h"
#include "platform/ui/ExceptionHandler.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/ShowModal.h"
#include "shell/DatabaseRoutines.h"
#include "shell/U_Datamodule_Library.h"
#include "shell/U_Erro.h"

#include <QCoreApplication>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace {

// The library's application object: owns the library-wide objects and the non-modal screens.
class Application final : public QObject
{
public:
    ~Application() override
    {
        for (const QPointer<QWidget>& widget : std::as_const(owned))
            delete widget.data();
        delete hidden.data();
    }

    QList<QPointer<QWidget>> owned;
    QPointer<QWidget> hidden;
    // The toolkit's standard buttons and dialogs in the library's language, until unloading.
    i18n::QtBaseTranslation* toolkitTranslation = nullptr;
};

struct State
{
    Application* application = nullptr;
    Library::Parts parts;
    QPointer<QWidget> transferList;
    std::function<QDateTime()> localClock;
};

State& state()
{
    static State s;
    return s;
}

QDateTime localNow()
{
    const auto& clock = state().localClock;
    return clock ? clock() : QDateTime::currentDateTime();
}

// A field's display format applied as the reports apply masks (Brazilian separators).
QString formataCampo(const QVariant& value, db::FieldType type, const QString& format)
{
    report::FieldKind kind = report::FieldKind::Text;
    if (db::isNumericType(type))
        kind = report::FieldKind::Number;
    else if (db::isDateType(type))
        kind = report::FieldKind::DateTime;
    QString text;
    report::appendFieldText(text, value, kind, report::Mask(format), report::FormatSettings::current());
    return text;
}

} // namespace

void Library::load(const Parts& parts)
{
    State& s = state();
    if (s.application)
        return;
    s.application = new Application;
    // The host may keep the library mapped after unloading it (or end without unloading): what is
    // left then goes when the host's application object is destroyed, while widgets still can.
    qAddPostRoutine(&Library::unload);
    s.parts = parts;
    // The display formats of every screen's fields (the item grid's quantities and values, the
    // invoice's billing date) go through one formatter, set for the process before any screen.
    if (!db::Field::displayFormatter())
        db::Field::setDisplayFormatter(&formataCampo);
    // Looked at before the library installs any translator of its own, so that a translation
    // of the toolkit found now is the host's.
    s.application->toolkitTranslation = new i18n::QtBaseTranslation(s.application);
    s.application->toolkitTranslation->setLanguage(1);
    // The toolkit needs no deferred registrations; the forms are created in their order.
    if (parts.createLookups)
        parts.createLookups(s.application);
    F_Erro = new TF_Erro;
    adopt(F_Erro);
    DataModule_Library = new TDataModule_Library(s.application);
    // The short date format "dd/mm/yyyy" is the library's own (db::ShortDateFormat): the host's
    // locale is left alone, as the library shares the host's process.
}

void Library::unload()
{
    State& s = state();
    if (!s.application)
        return;
    if (QCoreApplication::instance())
        qRemovePostRoutine(&Library::unload);
    delete s.application;
    s.application = nullptr;
    s.transferList = nullptr;
    F_Erro = nullptr;
    DataModule_Library = nullptr;
    ui::ExceptionHandler::reset();
}

bool Library::isLoaded()
{
    return state().application != nullptr;
}

QObject* Library::application()
{
    return state().application;
}

void Library::adopt(QWidget* widget)
{
    if (state().application && widget)
        state().application->owned.append(widget);
}

QWidget* Library::hiddenWindow()
{
    return state().application ? state().application->hidden.data() : nullptr;
}

QWidget* Library::transferList()
{
    return state().transferList.data();
}

void Library::setLocalClock(std::function<QDateTime()> clock)
{
    state().localClock = std::move(clock);
}

void Library::DBSync(const QString& connectionName)
{
    Application* app = state().application;
    if (!app->hidden) {
        app->hidden = new QWidget;
        app->hidden->setObjectName(QStringLiteral("LibraryApplicationWindow"));
    }
    ui::ExceptionHandler::install([](QObject* sender, const std::exception& error) {
        if (F_Erro)
            F_Erro->Translate(sender, error);
        else
            ui::ExceptionHandler::showDefault(error);
    });
    db::Database* database = DataModule_Library->Database1;
    database->closeDatasets();
    database->close();
    database->attach(connectionName);
    const QString text = DataModule_Library->LeParametrosSessao();
    database->detach();
    database->setParams(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    database->attach(connectionName);
    bool ok = false;
    const int language = database->paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&ok);
    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(ok ? language : 1);
    app->toolkitTranslation->setLanguage(DataModule_Library->siLangDispatcher_Main->activeLanguage());
}

void Library::executa_transferencia(bool modal)
{
    State& s = state();
    QWidget* screen = s.parts.createTransferList ? s.parts.createTransferList(s.application) : nullptr;
    if (!screen)
        return;
    s.transferList = screen;
    if (!modal) {
        adopt(screen);
        screen->show();
        return;
    }
    // A failure here leaves the screen to the application object, as the host gets the error.
    adopt(screen);
    const QDateTime server = DataHoraServidor();
    const QDateTime local = localNow();
    constexpr qint64 ThreeHours = 3LL * 60 * 60 * 1000;
    const qint64 difference = local.msecsTo(server);
    if (difference > ThreeHours || difference < -ThreeHours) {
        ui::prompter().message(QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                               ui::Prompter::Icon::Warning, ui::Prompter::Buttons::Ok);
    } else if (auto* dialog = qobject_cast<QDialog*>(screen)) {
        ui::showModal(dialog);
    }
    delete screen;
}

void Library::LibExit()
{
    State& s = state();
    if (s.parts.freeLookups)
        s.parts.freeLookups();
    TF_Erro* erro = F_Erro;
    F_Erro = nullptr;
    delete erro;
    TDataModule_Library* module = DataModule_Library;
    DataModule_Library = nullptr;
    delete module;
}
