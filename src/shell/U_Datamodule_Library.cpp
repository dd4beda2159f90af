/*
 * Creates the library's database object with the driver from the settings and a fixed parameter
 * list, and attaches the after-connect step to it. Also installs a toolkit translation file when
 * one is found beside the executable. The other methods each run one to three statements through a
 * temporary query on the session's database. The global DataModule_Library is only declared here;
 * it is set elsewhere.
 */
#include "shell/U_Datamodule_Library.h"

#include "platform/db/Database.h"
#include "platform/db/OraclePassword.h"
#include "platform/db/TemporaryQuery.h"
#include "platform/db/ValueText.h"
#include "platform/i18n/LanguageDispatcher.h"
#include "platform/i18n/ToolkitTranslator.h"
#include "shell/LibrarySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

TDataModule_Library* DataModule_Library = nullptr;

TDataModule_Library::TDataModule_Library(QObject* parent) : QObject(parent)
{
    siLangDispatcher_Main = new i18n::LanguageDispatcher(this);
    Database1 = new db::Database(QStringLiteral("Data_Base"), this);
    Database1->setDriverName(LibrarySettings::driverName());
    Database1->setParams(designTimeParams());
    // Runs after every connection that Database1 opens itself.
    Database1->setAfterConnect([this] { Database1AfterConnect(); });
    cxLocalizer = new i18n::ToolkitTranslator(this);
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // The translator is removed before this object, its parent, deletes it, so QCoreApplication is
    // not left pointing at a deleted object.
    QCoreApplication::removeTranslator(cxLocalizer);
    Database1->close();
}

QStringList TDataModule_Library::designTimeParams()
{
    // Only SERVER NAME, USER NAME and PASSWORD come from the settings; the other entries are
    // constant. DEFAULT COMPANY=1 is the value Database1AfterConnect reads back.
    return {
        QStringLiteral("SERVER NAME=") + LibrarySettings::serverName(),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + LibrarySettings::userName(),
        QStringLiteral("PASSWORD=") + LibrarySettings::password(),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

void TDataModule_Library::DataModuleCreate()
{
    const QString file = QDir(QCoreApplication::applicationDirPath())
                             .absoluteFilePath(QStringLiteral("traducaodevexpress.ini"));
    // Without the file, no translator is installed.
    if (!QFileInfo::exists(file))
        return;
    // The translator is installed only if the file loads.
    if (cxLocalizer->loadFile(file, 1))
        QCoreApplication::installTranslator(cxLocalizer);
}

QString TDataModule_Library::LeParametrosSessao()
{
    db::TemporaryQuery q(
        {QStringLiteral("select * from qorta.qorta_session where name like '*BDE*%' order by n_value")});
    q.open();
    QString text;
    // Rows arrive in n_value order, as the query sorts them.
    while (!q.eof()) {
        QString name = q.fieldByName(QStringLiteral("name")).asString();
        // Every occurrence of the marker is removed from the name, so "*BDE*LANGDRIVER" becomes
        // "LANGDRIVER".
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        text +=
            name + QLatin1Char('=') + q.fieldByName(QStringLiteral("c_value")).asString() + QLatin1Char('\n');
        q.next();
    }
    q.close();
    // The delete uses the same pattern as the read and runs only after every row has been read.
    q.setSql({QStringLiteral("delete qorta.qorta_session where name like '*BDE*%'")});
    q.execSQL();
    return text;
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    // The company code is bound as a float parameter.
    db::TemporaryQuery q({QStringLiteral("BEGIN QORTA.PKG_QORTA.SET_EMPRESA(:empresa); END;")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSQL();
}

void TDataModule_Library::Database1AfterConnect()
{
    // One temporary query runs three statements in turn: the role first, then the language
    // settings, then the company.
    db::TemporaryQuery q;
    // A password Oracle would not take unquoted goes as a quoted identifier.
    q.setSql({QStringLiteral("SET ROLE QORTA_USER IDENTIFIED BY ") +
              db::passwordLiteral(LibrarySettings::rolePassword())});
    q.execSQL();
    q.setSql({QStringLiteral("BEGIN QORTA.SET_NLS_PARAMETERS; END;")});
    q.execSQL();
    double empresa = 1;
    // If DEFAULT COMPANY is missing or not a number, empresa is set back to 1, whatever
    // textToNumber left in it.
    if (!db::textToNumber(Database1->paramValue(QStringLiteral("DEFAULT COMPANY")).trimmed(), &empresa))
        empresa = 1;
    q.setSql({QStringLiteral("BEGIN QORTA.PKG_QORTA.SET_EMPRESA(:empresa); END;")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSQL();
}
