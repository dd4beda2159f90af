/*
 * Implements the server routines that the embedded database offers. Two constant tables give each
 * function and procedure its dotted name, argument range and handler. catalog() copies them once
 * into a RoutineCatalog, and registerFunctions installs every function in SQLite through a
 * callFunction wrapper that gets the Session as user data. callProcedure finds a procedure by
 * name, checks its argument count and runs it, under a savepoint when the entry writes. Handlers
 * read arguments through argumento, which gives an invalid QVariant for a missing position.
 */
#include "hostdb/Routines.h"

#include "hostdb/OracleError.h"
#include "hostdb/RoutineCatalog.h"
#include "hostdb/RoutinesAccounting.h"
#include "hostdb/RoutinesMessages.h"
#include "hostdb/RoutinesStock.h"
#include "hostdb/RoutinesTransfer.h"
#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"
#include "hostdb/Translator.h"

#include <array>
#include <sqlite3.h>
#include <utility>

namespace hostdb {

namespace {

using Function = QVariant (*)(Session&, const QVariantList&);
using Procedure = void (*)(Session&, const QVariantList&);

QVariant argumento(const QVariantList& args, int i)
{
    return i < args.size() ? args.at(i) : QVariant();
}

// --- QORTA.PKG_QORTA -----------------------------------------------------------------------

QVariant getEmpresa(Session& session, const QVariantList&)
{
    return session.currentCompany;
}

// Reads one permission column from the row of the upper-cased session user. A result that is
// invalid or NULL comes back as an invalid QVariant. The column name is spliced into the SQL text;
// only the user name is bound.
QVariant permissao(Session& session, const char* coluna)
{
    const QVariant valor = scalar(session.db,
                                  QStringLiteral("SELECT %1 FROM QORTA.USUARIO_PERMISSAO WHERE USERNAME = ?1")
                                      .arg(QLatin1String(coluna)),
                                  {session.user.toUpper()});
    return valor.isValid() && !valor.isNull() ? valor : QVariant();
}

QVariant getNoInsert(Session& session, const QVariantList&)
{
    return permissao(session, "NO_INSERT");
}

QVariant getNoUpdate(Session& session, const QVariantList&)
{
    return permissao(session, "NO_UPDATE");
}

QVariant getNoDelete(Session& session, const QVariantList&)
{
    return permissao(session, "NO_DELETE");
}

void setEmpresa(Session& session, const QVariantList& args)
{
    const QVariant codigo = argumento(args, 0);
    if (!codigo.isValid() || codigo.isNull()) {
        session.currentCompany = QVariant();
        return;
    }
    // Whole values are stored as qint64 and others as double: 12.0 becomes 12, 12.5 stays 12.5.
    const double numero = estoque::numero(codigo);
    session.currentCompany = numero == double(qint64(numero)) ? QVariant(qint64(numero)) : QVariant(numero);
}

void setNlsParameters(Session& session, const QVariantList&)
{
    session.nlsSet = true;
}

// --- QORTA.PKG_ERRO ------------------------------------------------------------------------

QVariant mensagemErro(Session&, const QVariantList& args)
{
    return erro::mensagemErro(argumento(args, 0));
}

// --- QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL -------------------------------------------------

void gravaInconsistencia(Session& session, const QVariantList&)
{
    contabil::grava(session);
}

void zeraInconsistencia(Session& session, const QVariantList&)
{
    contabil::zera(session);
}

// --- QORTA_MAT -----------------------------------------------------------------------------

QVariant quantidadeConvertida(Session& session, const QVariantList& args)
{
    return estoque::quantidadeConvertida(session.db, argumento(args, 0), argumento(args, 1),
                                         argumento(args, 2));
}

QVariant custoMedio(Session& session, const QVariantList& args)
{
    return estoque::custoMedio(session.db, argumento(args, 0), argumento(args, 1), argumento(args, 2));
}

void validaDadosTransferencia(Session& session, const QVariantList& args)
{
    transferencia::validaDadosTransferencia(session, argumento(args, 0));
}

void atualizaNotaSaida(Session& session, const QVariantList& args)
{
    transferencia::atualizaNotaSaida(session, argumento(args, 0));
}

void excluiNotaSaida(Session& session, const QVariantList& args)
{
    transferencia::excluiNotaSaida(session, argumento(args, 0));
}

void geraItemTransferencia(Session& session, const QVariantList& args)
{
    transferencia::geraItemTransferencia(session, argumento(args, 0), argumento(args, 1));
}

// --- the tables of routines ------------------------------------------------------------------

struct FunctionEntry
{
    const char* name;
    int minArgs;
    int maxArgs;
    Function run;
    // Adds SQLITE_DETERMINISTIC at registration, telling SQLite that equal arguments give equal
    // results.
    bool deterministic;
};

struct ProcedureEntry
{
    const char* name;
    int minArgs;
    int maxArgs;
    Procedure run;
    bool writes; // runs under a savepoint, so that a refusal leaves nothing half done
};

// The order here fixes the index by which functionCallers pairs each entry with its wrapper.
constexpr FunctionEntry Functions[] = {
    {"QORTA.PKG_QORTA.GET_EMPRESA", 0, 0, getEmpresa, false},
    {"QORTA.PKG_QORTA.GET_NO_INSERT", 0, 0, getNoInsert, false},
    {"QORTA.PKG_QORTA.GET_NO_UPDATE", 0, 0, getNoUpdate, false},
    {"QORTA.PKG_QORTA.GET_NO_DELETE", 0, 0, getNoDelete, false},
    {"QORTA.PKG_ERRO.MENSAGEM_ERRO", 1, 1, mensagemErro, true},
    {"QORTA_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA", 3, 3, quantidadeConvertida, false},
    {"QORTA_MAT.CUSTO_MEDIO", 3, 3, custoMedio, false},
};

constexpr ProcedureEntry Procedures[] = {
    {"QORTA.SET_NLS_PARAMETERS", 0, 0, setNlsParameters, false},
    {"QORTA.PKG_QORTA.SET_EMPRESA", 1, 1, setEmpresa, false},
    {"QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, 0, gravaInconsistencia, true},
    {"QORTA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, 0, zeraInconsistencia, false},
    {"QORTA_MAT.PKG_TRANSFERENCIA.VALIDA_DADOS_TRANSFERENCIA", 1, 1, validaDadosTransferencia, false},
    {"QORTA_MAT.PKG_TRANSFERENCIA.ATUALIZA_NOTA_SAIDA", 1, 1, atualizaNotaSaida, true},
    {"QORTA_MAT.PKG_TRANSFERENCIA.EXCLUI_NOTA_SAIDA", 1, 1, excluiNotaSaida, true},
    {"QORTA_MAT.PKG_ITEM_TRANSFERENCIA.GERA_ITEM_TRANSFERENCIA", 2, 2, geraItemTransferencia, true},
};

// One instantiation per table entry, so the handler is fixed at compile time. Arguments are
// converted with sqlvalue::fromValue. An OracleError becomes the SQLite error with its message;
// any other std::exception is reported as ORA-06502 with its what() text.
template <Function F> void callFunction(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    Session* session = static_cast<Session*>(sqlite3_user_data(context));
    try {
        QVariantList args;
        args.reserve(argc);
        for (int i = 0; i < argc; ++i)
            args.append(sqlvalue::fromValue(argv[i]));
        sqlvalue::result(context, F(*session, args));
    } catch (const OracleError& e) {
        sqlite3_result_error(context, e.message().toUtf8().constData(), -1);
    } catch (const std::exception& e) {
        sqlite3_result_error(
            context, OracleError(6502, QString::fromUtf8(e.what())).message().toUtf8().constData(), -1);
    }
}

// Expands to one callFunction instantiation per entry of Functions, so element i belongs to
// Functions[i]; this needs Functions to be constexpr.
template <std::size_t... I> constexpr auto functionCallers(std::index_sequence<I...>)
{
    return std::array<void (*)(sqlite3_context*, int, sqlite3_value**), sizeof...(I)>{
        &callFunction<Functions[I].run>...};
}

const ProcedureEntry* findProcedure(const QString& name)
{
    // The trimmed, upper-cased name is compared as UTF-8 bytes with each table name in a linear
    // scan.
    const QByteArray key = name.trimmed().toUpper().toUtf8();
    for (const ProcedureEntry& entry : Procedures) {
        if (key == entry.name)
            return &entry;
    }
    return nullptr;
}

} // namespace

const RoutineCatalog& Routines::catalog()
{
    // Built on the first call only; later calls return the same object.
    static const RoutineCatalog routines = [] {
        RoutineCatalog c;
        for (const FunctionEntry& f : Functions)
            c.addFunction(QString::fromLatin1(f.name), f.minArgs, f.maxArgs);
        for (const ProcedureEntry& p : Procedures)
            c.addProcedure(QString::fromLatin1(p.name), p.minArgs, p.maxArgs);
        return c;
    }();
    return routines;
}

void Routines::registerFunctions(Session& session)
{
    static constexpr auto callers = functionCallers(std::make_index_sequence<std::size(Functions)>());
    for (std::size_t i = 0; i < std::size(Functions); ++i) {
        const FunctionEntry& f = Functions[i];
        const QByteArray name = Translator::sqliteFunctionName(QString::fromLatin1(f.name)).toUtf8();
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        // One registration per accepted argument count: SQLite itself refuses any other count.
        for (int n = f.minArgs; n <= f.maxArgs; ++n) {
            // The Session's address is stored as user data, so the Session must stay alive and at
            // that address while db can call these functions. A failed registration is raised
            // through raise().
            const int rc = sqlite3_create_function_v2(session.db, name.constData(), n, flags, &session,
                                                      callers[i], nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                raise(session.db, rc);
        }
    }
}

void Routines::callProcedure(Session& session, const QString& name, const QVariantList& args)
{
    const ProcedureEntry* entry = findProcedure(name);
    if (!entry)
        throw OracleError(6550,
                          QStringLiteral("line 1, column 7: PLS-00201: identifier '%1' must be declared")
                              .arg(name.trimmed().toUpper()));
    // Procedures are not registered with SQLite, so the argument count is checked here.
    if (args.size() < entry->minArgs || args.size() > entry->maxArgs)
        throw OracleError(
            6550, QStringLiteral("line 1, column 7: PLS-00306: wrong number or types of arguments in call "
                                 "to '%1'")
                      .arg(QLatin1String(entry->name)));
    // A non-writing procedure runs directly, with no connection check and no savepoint.
    if (!entry->writes) {
        entry->run(session, args);
        return;
    }
    if (!session.db)
        throw OracleError(3114, QStringLiteral("not connected to ORACLE"));
    // Like a PL/SQL call, a procedure that fails leaves no work of its own behind, and nothing
    // that ran before it in the transaction is touched.
    execute(session.db, QStringLiteral("SAVEPOINT QORTA_ROTINA"));
    try {
        entry->run(session, args);
    } catch (...) {
        // The results of the rollback and release are ignored so that the original exception is
        // the one rethrown.
        sqlite3_exec(session.db, "ROLLBACK TO QORTA_ROTINA", nullptr, nullptr, nullptr);
        sqlite3_exec(session.db, "RELEASE QORTA_ROTINA", nullptr, nullptr, nullptr);
        throw;
    }
    // Releasing keeps the procedure's work as part of the enclosing transaction.
    execute(session.db, QStringLiteral("RELEASE QORTA_ROTINA"));
}

} // namespace hostdb
