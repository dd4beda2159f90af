#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace db {
class Database;
}
namespace i18n {
class LanguageDispatcher;
class ToolkitTranslator;
} // namespace i18n

// The library's only non-visual container: the database component Database1 ("Data_Base"),
// on which every query of every screen runs, and the language dispatcher.
class TDataModule_Library final : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* parent = nullptr);
    ~TDataModule_Library() override;

    db::Database* Database1 = nullptr;
    i18n::LanguageDispatcher* siLangDispatcher_Main = nullptr;
    i18n::ToolkitTranslator* cxLocalizer = nullptr;

    // Reads the "*BDE*" rows of qorta.qorta_session in position order as "NAME=value" lines
    // (every line followed by a line break) and deletes them. Commits nothing.
    QString LeParametrosSessao();
    // Makes codigo_empresa the current company of the database session.
    void SetEmpresa(double codigo_empresa);
    // Prepares a connection that Database1 opened itself: role, language settings, company.
    void Database1AfterConnect();

    // The parameter list in force until the first hand-over; credentials come from the settings.
    static QStringList designTimeParams();

private:
    void DataModuleCreate();
};

extern TDataModule_Library* DataModule_Library;
