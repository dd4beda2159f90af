// The embedded driver's translator (hostdb::Translator) never crashes and never hands back a
// half-translated statement. An input whose first byte is 0 drives a generator of valid Oracle
// statements in the library's dialect, over the real schema; each one either raises
// TranslationError (ORA-00900, a construct the embedded server cannot run) or becomes SQL that
// SQLite prepares on a database with that schema, failing at most with a "no such ..." error; it
// is never refused for its syntax. The same statements broken as Oracle refuses them (a
// script's ';' or '/', another dialect's LIMIT, a block without its final ';', a role password
// that is no plain name left bare) are refused with Oracle's error number. Any other input is
// taken as raw text: it may raise only Oracle's syntax errors (ORA-00900, ORA-00911,
// ORA-00923, ORA-00933, ORA-00936, ...), translates the same way twice, and
// leaves no Oracle-only operator behind. In both, every line comment of the SQLite text is a
// line comment of the Oracle text, whole: none swallows what followed it on its line.

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "hostdb/DemoDatabase.h"
#include "hostdb/OracleError.h"
#include "hostdb/OracleFunctions.h"
#include "hostdb/RoutineCatalog.h"
#include "hostdb/Routines.h"
#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"
#include "hostdb/Tokenizer.h"
#include "hostdb/Translator.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sqlite3.h>

using fuzz::require;
using hostdb::Translation;

namespace {

// A table as the generator sees it: its schema qualifier, its name and its column names,
// upper-cased as Oracle shows unquoted names. DUAL is the one entry with no schema, and its only
// column is DUMMY.
struct Table
{
    QString schema; // empty for DUAL
    QString name;
    QStringList columns;
};

// A database with the host schema and every routine of the embedded server, built once.
struct HostSchema
{
    // Writes the demo schema into the temporary directory and opens system.db. It then attaches
    // each schema's file under the schema's own name and gathers that schema's tables, creates the
    // session tables, and registers the Oracle functions and routines on a session that shares
    // this connection.
    HostSchema()
    {
        hostdb::DemoDatabase::createSchema(dir.path());
        const QByteArray system = QDir(dir.path()).absoluteFilePath(QStringLiteral("system.db")).toUtf8();
        // The connection is opened without SQLITE_OPEN_CREATE, so it relies on createSchema having
        // written system.db just above.
        sqlite3_open_v2(system.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        for (const QString& schema : hostdb::DemoDatabase::schemaNames()) {
            const QString file = QDir(dir.path()).absoluteFilePath(schema.toLower() + QStringLiteral(".db"));
            // Attaching under the schema name lets statements write SCHEMA.TABLE, as tableItem and
            // the DML builders do. The file path is bound as ?1 rather than pasted into the text.
            hostdb::execute(db, QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(schema), {file});
            // Must follow the ATTACH, because tablesOf reads the schema's own sqlite_master.
            tables += tablesOf(schema);
        }
        // The session tables are created on the same connection that requirePrepares later
        // prepares translated statements on.
        hostdb::Translator::createSessionTables(db);
        // DUAL is appended after every schema table. tableItem writes it without a qualifier, and
        // writableTable passes over it.
        tables.append({QString(), QStringLiteral("DUAL"), {QStringLiteral("DUMMY")}});
        session.db = db;
        hostdb::registerOracleFunctions(db, &session);
        hostdb::Routines::registerFunctions(session);
        // Catalog functions feed expression case 21, and procedures feed the calls in PL/SQL
        // blocks.
        for (const hostdb::RoutineCatalog::Entry& entry : hostdb::Routines::catalog().entries())
            (entry.kind == hostdb::RoutineCatalog::Kind::Function ? functions : procedures).append(entry);
        // A stable order, so that a corpus input always generates the same statement.
        const auto byName = [](const auto& a, const auto& b) { return a.name < b.name; };
        std::sort(functions.begin(), functions.end(), byName);
        std::sort(procedures.begin(), procedures.end(), byName);
    }
    // The destructor body runs before the members are destroyed, so the connection is closed
    // before QTemporaryDir deletes its files.
    ~HostSchema() { sqlite3_close(db); }

    QList<Table> tablesOf(const QString& schema)
    {
        QList<Table> found;
        hostdb::Statement list(db, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' "
                                                  "AND name NOT LIKE 'sqlite%' ORDER BY name")
                                       .arg(schema));
        while (list.next())
            found.append({schema, list.value(0).toString(), {}});
        for (Table& table : found) {
            hostdb::Statement info(db, QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, table.name));
            while (info.next())
                table.columns.append(info.value(1).toString().toUpper());
        }
        return found;
    }

    // Declared first, so the directory exists before the connection opens files in it and is still
    // there when the destructor closes the connection.
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    hostdb::Session session;
    QList<Table> tables;
    QList<hostdb::RoutineCatalog::Entry> functions;
    QList<hostdb::RoutineCatalog::Entry> procedures;
};

// These three objects are built once in LLVMFuzzerInitialize, shared by every input, and released
// in reverse order at exit.
std::unique_ptr<QCoreApplication> application;
std::unique_ptr<HostSchema> host;
std::unique_ptr<hostdb::Translator> translator;

// --- Generated statements ---------------------------------------------------------------------

// A row source in scope: its alias and the columns it offers.
struct Source
{
    QString alias;
    // This may be empty; column() then writes a number instead of a column reference.
    QStringList columns;
};
using Scope = QList<Source>;

// Turns fuzz input into one Oracle statement. Every choice is read from in, so the same bytes
// always give the same text. refusal holds the error a deliberately broken statement must get.
class Generator
{
public:
    explicit Generator(fuzz::FuzzInput& input) : in(input) {}

    // INSERT, UPDATE and DELETE, like the default top-level query, fall through to the tail below,
    // which may break them. Blocks, SET ROLE and COMMIT/ROLLBACK return directly, so the tail
    // never breaks them.
    QString statement()
    {
        QString text;
        // Every value other than 5 to 11 takes the default branch and gives a top-level query.
        switch (in.pick(12)) {
        case 5:
            text = insertValues();
            break;
        case 6:
            text = insertSelect();
            break;
        case 7:
            text = update();
            break;
        case 8:
            text = remove();
            break;
        case 9:
            text = block();
            // Broken as Oracle refuses it: without its final ';', or with SQL*Plus's '/'.
            if (in.flag()) {
                refusal = 6550;
                // block() always ends with ';', so chopped(1) removes exactly that final ';'. The
                // other branch keeps the ';' and adds a separator and '/'.
                return in.flag() ? text.chopped(1) : cat({text, s(), QStringLiteral("/")});
            }
            return text;
        case 10: {
            // A password that is no plain name must be quoted: Oracle refuses it bare.
            const bool bare = in.flag();
            // For example, byte 7 gives 7Senha when bare, which starts with a digit, or Senha7x
            // when not bare. Only the bare form expects ORA-00988.
            refusal = bare ? 988 : 0;
            return cat({kw("SET"), s(), kw("ROLE"), s(), kw("QORTA_USER"), s(), kw("IDENTIFIED"), s(),
                        kw("BY"), s(), QString::fromLatin1(bare ? "%1Senha" : "Senha%1x").arg(in.byte())});
        }
        case 11:
            // COMMIT or ROLLBACK, with WORK optionally after it. The tail below never breaks these
            // statements.
            return cat(
                {kw(in.flag() ? "COMMIT" : "ROLLBACK"), in.flag() ? cat({s(), kw("WORK")}) : QString()});
        default:
            text = query(0, {}, true);
            break;
        }
        // Broken as Oracle refuses it: a script's ';' (ORA-00911), SQL*Plus's '/' or another
        // dialect's LIMIT after it (ORA-00933).
        if (!in.flag())
            return text;
        switch (in.pick(3)) {
        case 0:
            refusal = 911;
            // The ';' comes after a separator, so it may also follow a line comment on its own
            // line.
            return cat({text, s(), QStringLiteral(";")});
        case 1:
            refusal = 933;
            return cat({text, QStringLiteral("\n/")});
        default:
            refusal = 933;
            return cat({text, s(), kw("LIMIT"), s(), QStringLiteral("5")});
        }
    }

    // The Oracle error the last statement must get, or 0 when Oracle takes it.
    int refusal = 0;

private:
    // Pieces in the order written: the pieces of an initializer list are evaluated in order, so a
    // corpus input generates the same statement whatever the compiler.
    static QString cat(std::initializer_list<QString> parts)
    {
        QString text;
        for (const QString& part : parts)
            text += part;
        return text;
    }

    // Separators: blanks, line breaks and both kinds of comment, some holding operator text.
    QString s()
    {
        switch (in.pick(16)) {
        case 10:
            return QStringLiteral("\n");
        case 11:
            return QStringLiteral("\r\n");
        case 12:
            return QStringLiteral("  ");
        case 13:
            // The block comment carries ||, (+), a quote, @L and :P. The translator must leave
            // them inside the comment, and the operator checks ignore them there.
            return QStringLiteral(" /* a || b (+) 'x' @L :P */ ");
        case 14:
            return QStringLiteral("\t");
        case 15:
            // The line comment ends with its own '\n', so the next token starts on a new line.
            // requireLineCommentsWhole checks that the translation keeps it that way.
            return QStringLiteral(" -- fim || (+) 'x\n");
        default:
            return QStringLiteral(" ");
        }
    }

    // A keyword or unquoted name in the letter case the input chooses.
    QString kw(const QString& word)
    {
        // Case 1 gives lower case. Case 2 upper-cases every other letter starting from the first,
        // so "SELECT" becomes "SeLeCt". Any other value keeps the word as given.
        switch (in.pick(4)) {
        case 1:
            return word.toLower();
        case 2: {
            QString mixed = word.toLower();
            for (qsizetype i = 0; i < mixed.size(); i += 2)
                mixed[i] = mixed[i].toUpper();
            return mixed;
        }
        default:
            return word;
        }
    }
    QString kw(const char* word) { return kw(QString::fromLatin1(word)); }

    // Takes the element at in.pick(size); list.at needs that index to be inside the list, so the
    // list must not be empty.
    template <typename T> const T& choose(const QList<T>& list) { return list.at(in.pick(int(list.size()))); }

    // Calls item count times, in order, and puts a comma and a separator before every item after
    // the first; a count of 0 gives empty text.
    QString list(int count, const std::function<QString()>& item)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += i == 0 ? item() : cat({QStringLiteral(","), s(), item()});
        return text;
    }

    // The pieces include comment openers, doubled quotes, operator text and other dialects'
    // quoting, which must all stay literal content through the translation.
    QString literal()
    {
        static const QStringList pieces{
            QStringLiteral("abc"), QStringLiteral(" "),    QStringLiteral("''"),  QStringLiteral("||"),
            QStringLiteral("(+)"), QStringLiteral("@LNK"), QStringLiteral(":P"),  QStringLiteral("--"),
            QStringLiteral("/*"),  QStringLiteral("*/"),   QStringLiteral("ção"), QStringLiteral("\n"),
            QStringLiteral("`x`"), QStringLiteral("[y]"),  QStringLiteral("?1"),  QStringLiteral("^=")};
        QString content;
        for (int n = in.pick(4); n > 0; --n)
            content += choose(pieces);
        switch (in.pick(6)) {
        case 0:
            return QStringLiteral("''");
        case 1: {
            // Inside q'[...]' a quote needs no doubling; only "]'" would end it early.
            QString plain = content.replace(QStringLiteral("''"), QStringLiteral("'"));
            return QStringLiteral("q'[") + plain.replace(QStringLiteral("]'"), QStringLiteral("]")) +
                   QStringLiteral("]'");
        }
        case 2:
            // Every quote in pieces arrives doubled as '', so content quoted directly, here and in
            // the default case, is still a well-formed literal.
            return QStringLiteral("N'") + content + u'\'';
        default:
            return u'\'' + content + u'\'';
        }
    }

    QString number()
    {
        // Whole, decimal, leading-dot and exponent forms, all unsigned; expression case 23 adds
        // the sign.
        static const QStringList numbers{QStringLiteral("0"),  QStringLiteral("1"),  QStringLiteral("2.5"),
                                         QStringLiteral(".5"), QStringLiteral("10"), QStringLiteral("1e3")};
        return choose(numbers);
    }

    QString parameter()
    {
        // Positional and named bind variables in mixed case.
        static const QStringList names{QStringLiteral(":1"), QStringLiteral(":EMPRESA"),
                                       QStringLiteral(":pCodigo"), QStringLiteral(":OLD_CODIGO"),
                                       QStringLiteral(":WordSearch")};
        return choose(names);
    }

    // Qualifies a column of one source in scope with that source's alias, for example T1_2.CODIGO.
    // The scope must not be empty.
    QString column(const Scope& scope)
    {
        const Source& source = choose(scope);
        if (source.columns.isEmpty())
            return number();
        return cat({kw(source.alias), QStringLiteral("."), kw(choose(source.columns))});
    }

    // The optional separator between the name and '(' exercises forms such as "NVL (a, b)".
    QString call(const QString& name, const QStringList& args)
    {
        return cat(
            {kw(name), in.flag() ? s() : QString(), QStringLiteral("("), joined(args), QStringLiteral(")")});
    }

    QString joined(const QStringList& items)
    {
        QString text;
        for (qsizetype i = 0; i < items.size(); ++i)
            text += i == 0 ? items[i] : cat({QStringLiteral(","), s(), items[i]});
        return text;
    }

    // depth limits recursion: past depth 3 the choice comes from pick(7), which leaves only the
    // leaf cases 0 to 6. Every recursive case asks for depth + 1.
    QString expression(int depth, const Scope& scope)
    {
        const int choice = depth > 3 ? in.pick(7) : in.pick(27);
        const auto e = [&] { return expression(depth + 1, scope); };
        switch (choice) {
        case 0:
        case 1:
            // Cases 0 and 1 both give a column, which doubles its weight. Where nothing is in
            // scope, as in VALUES lists and procedure arguments, a number takes its place.
            return scope.isEmpty() ? number() : column(scope);
        case 2:
            return number();
        case 3:
            return literal();
        case 4:
            return parameter();
        case 5:
            return kw("SYSDATE");
        case 6:
            return kw("USER");
        case 7:
            return call(QStringLiteral("NVL"), {e(), e()});
        case 8: {
            // DECODE takes an expression, a search and a result, then zero or more further
            // search/result pairs, and optionally a default. One extra pair plus a default gives 3
            // + 2 + 1 = 6 arguments.
            QStringList args{e(), e(), e()};
            for (int n = in.pick(3); n > 0; --n)
                args << e() << e();
            if (in.flag())
                args << e();
            return call(QStringLiteral("DECODE"), args);
        }
        case 9:
            // Either TO_DATE with a fixed date and format literal, or TO_DATE with a single
            // argument.
            return in.flag() ? call(QStringLiteral("TO_DATE"),
                                    {QStringLiteral("'01/02/2024'"), QStringLiteral("'DD/MM/YYYY'")})
                             : call(QStringLiteral("TO_DATE"), {e()});
        case 10:
            return in.flag() ? call(QStringLiteral("TO_CHAR"), {e(), QStringLiteral("'DD/MM/YYYY'")})
                             : call(QStringLiteral("TO_CHAR"), {e()});
        case 11:
            return in.flag() ? call(QStringLiteral("TRUNC"), {e()})
                             : call(QStringLiteral("TRUNC"), {e(), number()});
        case 12:
            return in.flag() ? call(QStringLiteral("SUBSTR"), {e(), number()})
                             : call(QStringLiteral("SUBSTR"), {e(), number(), number()});
        case 13:
            return call(QStringLiteral("INSTR"), {e(), e()});
        case 14:
            return call(in.flag() ? QStringLiteral("UPPER") : QStringLiteral("LOWER"), {e()});
        case 15:
        case 16:
            return cat({e(), s(), QStringLiteral("||"), s(), e()});
        case 17: {
            static const QStringList operators{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("*"),
                                               QStringLiteral("/")};
            return cat({e(), s(), choose(operators), s(), e()});
        }
        case 18:
            return cat({QStringLiteral("("), e(), QStringLiteral(")")});
        case 19:
            if (in.flag())
                return cat({kw("CASE"), s(), kw("WHEN"), s(), condition(depth + 1, scope), s(), kw("THEN"),
                            s(), e(), s(), kw("ELSE"), s(), e(), s(), kw("END")});
            return cat(
                {kw("CASE"), s(), e(), s(), kw("WHEN"), s(), e(), s(), kw("THEN"), s(), e(), s(), kw("END")});
        case 20: {
            static const QStringList sequences{QStringLiteral("QORTA_MAT.SQ_TRANSFERENCIA"),
                                               QStringLiteral("SQ_ITEM_TRANSFERENCIA")};
            return cat({kw(choose(sequences)), QStringLiteral("."), kw(in.flag() ? "NEXTVAL" : "CURRVAL")});
        }
        case 21: {
            // A catalog function with an argument count between its minArgs and maxArgs; for
            // example, min 1 and max 3 give 1 + pick(3).
            const hostdb::RoutineCatalog::Entry& f = choose(host->functions);
            QStringList args;
            const int count = f.minArgs + in.pick(f.maxArgs - f.minArgs + 1);
            for (int i = 0; i < count; ++i)
                args << e();
            // A function with no arguments may be written bare, without parentheses, when the flag
            // allows.
            if (args.isEmpty() && in.flag())
                return kw(f.name);
            return call(f.name, args);
        }
        case 22:
            // A scalar subquery asks for exactly one column. It gets the current scope as its
            // outer scope, so it may be correlated.
            return cat({QStringLiteral("("), query(depth + 1, scope, false, 1), QStringLiteral(")")});
        case 23:
            return cat({QStringLiteral("-"), s(), e()}); // never "--", which starts a comment
        case 24:
            return call(QStringLiteral("TO_NUMBER"), {e()});
        case 25:
            return cat({QStringLiteral("("), e(), s(), QStringLiteral("||"), s(), e(), s(),
                        QStringLiteral("||"), s(), e(), QStringLiteral(")")});
        default:
            // Falls back to a literal rather than a number when nothing is in scope.
            return scope.isEmpty() ? literal() : column(scope);
        }
    }

    // Follows the same depth rule as expression: past depth 3, pick(2) leaves only a comparison or
    // IS NULL, neither of which recurses into condition.
    QString condition(int depth, const Scope& scope)
    {
        const auto e = [&] { return expression(depth + 1, scope); };
        const auto c = [&] { return condition(depth + 1, scope); };
        // Gives an optional NOT that goes in front of the keyword it negates.
        const auto no = [&] { return in.flag() ? cat({kw("NOT"), s()}) : QString(); };
        switch (depth > 3 ? in.pick(2) : in.pick(12)) {
        case 0: {
            static const QStringList comparisons{
                QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
                QStringLiteral("<="), QStringLiteral(">"),  QStringLiteral(">="), QStringLiteral("^=")};
            return cat({e(), s(), choose(comparisons), s(), e()});
        }
        case 1:
            return cat({e(), s(), kw("IS"), s(), no(), kw("NULL")});
        case 2:
            return cat({e(), s(), no(), kw("LIKE"), s(), e()});
        case 3:
            // An IN list of one to three expressions.
            return cat({e(), s(), no(), kw("IN"), s(), QStringLiteral("("), list(1 + in.pick(3), e),
                        QStringLiteral(")")});
        case 4:
            // An IN subquery must return a single column, so it asks for exactly one.
            return cat({e(), s(), no(), kw("IN"), s(), QStringLiteral("("), query(depth + 1, scope, false, 1),
                        QStringLiteral(")")});
        case 5:
            // EXISTS ignores what the subquery selects, so its select list is left free.
            return cat({no(), kw("EXISTS"), s(), QStringLiteral("("), query(depth + 1, scope, false),
                        QStringLiteral(")")});
        case 6:
            return cat({e(), s(), no(), kw("BETWEEN"), s(), e(), s(), kw("AND"), s(), e()});
        case 7:
            return cat({kw("NOT"), s(), QStringLiteral("("), c(), QStringLiteral(")")});
        case 8:
            return cat(
                {QStringLiteral("("), c(), s(), kw(in.flag() ? "AND" : "OR"), s(), c(), QStringLiteral(")")});
        case 9:
            return cat({c(), s(), kw("AND"), s(), c()});
        case 10:
            return cat({QStringLiteral("1"), s(), QStringLiteral("="), s(), QStringLiteral("1")});
        default:
            return cat({e(), s(), QStringLiteral("="), s(), e()});
        }
    }

    // A table of the host schema (or DUAL, or a remote table through a link) as a FROM item.
    QString tableItem(const QString& alias, Scope& scope)
    {
        const Table& table = choose(host->tables);
        // The source is added to scope before its text is built, so later columns and conditions
        // at this level may name the alias.
        scope.append({alias, table.columns});
        if (table.schema.isEmpty())
            return cat({kw(table.name), s(), kw(alias)});
        // When pick(6) is 0, the table gets the database link @DBL_FILIAL.
        // requireNoOracleOperators fails if an @name is left in the translation.
        return cat({kw(table.schema), QStringLiteral("."), kw(table.name),
                    in.pick(6) == 0 ? cat({QStringLiteral("@"), kw("DBL_FILIAL")}) : QString(), s(),
                    kw(alias)});
    }

    // A SELECT. columns > 0 asks for exactly that many result columns (named C1, C2, ...);
    // top marks the outermost query, which may be compound and ordered.
    QString query(int depth, const Scope& outer, bool top, int columns = 0)
    {
        QString text;
        Scope scope;
        QStringList from;
        // m_level counts every query of the statement and never goes down, so sibling and nested
        // queries get distinct alias prefixes. T3_2 is the second FROM item of the third query,
        // and W3 is its WITH name.
        const int level = ++m_level;
        // Only a top query may open with WITH. Its two-column subquery is read as W<level> under
        // the alias W<level>X, with columns C1 and C2.
        if (top && in.pick(6) == 0) {
            const QString name = QStringLiteral("W%1").arg(level);
            text = cat({kw("WITH"), s(), kw(name), s(), kw("AS"), s(), QStringLiteral("("),
                        query(depth + 1, {}, false, 2), QStringLiteral(")"), s()});
            scope.append({QStringLiteral("W%1X").arg(level), {QStringLiteral("C1"), QStringLiteral("C2")}});
            from << cat({kw(name), s(), kw(scope.last().alias)});
        }
        // Gives one to three FROM items; past depth 2, pick(1) leaves a single item.
        for (int n = 1 + in.pick(depth > 2 ? 1 : 3); n > 0; --n) {
            // Aliases are numbered from the FROM items already present, so a WITH item shifts
            // them. For example, the first table of query 2 after a WITH becomes T2_2.
            const QString alias = QStringLiteral("T%1_%2").arg(level).arg(from.size() + 1);
            // An inline view is used only below depth 3. It gets an empty outer scope, so it is
            // never correlated, and it offers columns C1 and C2.
            if (depth < 3 && in.pick(8) == 0) {
                from << cat({QStringLiteral("("), query(depth + 1, {}, false, 2), QStringLiteral(")"), s(),
                             kw(alias)});
                scope.append({alias, {QStringLiteral("C1"), QStringLiteral("C2")}});
            } else {
                from << tableItem(alias, scope);
            }
        }
        // The query's own sources come before the outer ones. Expressions and conditions may use
        // either, but the outer-join mark below uses only this level's scope.
        const Scope visible = scope + outer;

        // Both sides of UNION or MINUS need the same number of columns, so a compound query gets a
        // fixed count of named columns. The second branch is then asked for that same count.
        const bool compound = top && columns == 0 && in.pick(6) == 0;
        // For example, columns 2 gives count 2, and a compound query with pick 1 gives count 2.
        // Otherwise count is 0 and the select list is free.
        const int count = columns > 0 ? columns : compound ? 1 + in.pick(3) : 0;
        QString selectList;
        QString groupBy;
        if (count > 0) {
            for (int i = 1; i <= count; ++i)
                selectList += cat(
                    {i == 1 ? QString() : cat({QStringLiteral(","), s()}), expression(depth + 1, visible),
                     s(), in.flag() ? cat({kw("AS"), s()}) : QString(), kw(QStringLiteral("C%1").arg(i))});
        } else {
            switch (in.pick(5)) {
            case 0:
                selectList = QStringLiteral("*");
                break;
            case 1:
                selectList = cat({kw(choose(scope).alias), QStringLiteral(".*")});
                break;
            case 2: {
                // The grouping key is chosen once and written the same way in the select list and
                // in GROUP BY, so the grouping is valid. COUNT(*) is named N.
                const QString key = column(scope);
                selectList =
                    cat({key, QStringLiteral(","), s(), kw("COUNT"), QStringLiteral("(*)"), s(), kw("N")});
                groupBy = cat({s(), kw("GROUP"), s(), kw("BY"), s(), key});
                if (in.flag())
                    groupBy += cat({s(), kw("HAVING"), s(), kw("COUNT"), QStringLiteral("(*)"), s(),
                                    QStringLiteral(">"), s(), QStringLiteral("1")});
                break;
            }
            default:
                // Each item may get an alias ALIAS_<byte>, or a quoted name with a space in it.
                selectList = list(1 + in.pick(4), [&] {
                    const QString item = expression(depth + 1, visible);
                    switch (in.pick(4)) {
                    case 0:
                        return cat({item, s(), kw(QStringLiteral("ALIAS_%1").arg(in.byte()))});
                    case 1:
                        return cat({item, s(), QStringLiteral("\"Nome %1\"").arg(in.byte())});
                    default:
                        return item;
                    }
                });
                break;
            }
        }

        // DISTINCT appears only when pick(6) is 0.
        text += cat({kw("SELECT"), s(), in.pick(6) == 0 ? cat({kw("DISTINCT"), s()}) : QString(), selectList,
                     s(), kw("FROM"), s(), joined(from)});
        QStringList conditions;
        for (int n = in.pick(4); n > 0; --n)
            conditions << condition(depth + 1, visible);
        // Oracle's outer join marks a column of one FROM item against another of the same level.
        if (scope.size() > 1 && in.pick(3) == 0) {
            const int inner = in.pick(int(scope.size()));
            // other is never inner, because it adds an offset of 1 to size - 1 modulo the size.
            // For example, with size 3, inner 2 and pick 0, other is (2 + 1 + 0) % 3 = 0.
            const int other = (inner + 1 + in.pick(int(scope.size()) - 1)) % int(scope.size());
            // Passing a scope of one source makes column() pick from that FROM item alone. The (+)
            // goes after a separator, so it may follow a comment.
            const QString marked = cat({column({scope.at(inner)}), s(), QStringLiteral("(+)")});
            const QString plain = column({scope.at(other)});
            conditions << (in.flag() ? cat({marked, s(), QStringLiteral("="), s(), plain})
                                     : cat({plain, s(), QStringLiteral("="), s(), marked}));
        }
        // The first condition gets WHERE and each later one gets AND.
        for (qsizetype i = 0; i < conditions.size(); ++i)
            text += cat({s(), kw(i == 0 ? "WHERE" : "AND"), s(), conditions[i]});
        text += groupBy;

        if (compound) {
            static const QStringList operators{QStringLiteral("UNION"), QStringLiteral("UNION ALL"),
                                               QStringLiteral("MINUS"), QStringLiteral("INTERSECT")};
            // The second branch keeps the outer scope and returns count columns. ORDER BY uses
            // position 1 because it orders the whole compound result.
            text += cat({s(), kw(choose(operators)), s(), query(depth + 1, outer, false, count)});
            if (in.flag())
                text += cat({s(), kw("ORDER"), s(), kw("BY"), s(), QStringLiteral("1")});
        } else if (top && in.flag()) {
            // A grouped query orders by position 1, the grouping key, because a column that is not
            // grouped would be invalid after GROUP BY.
            text += cat({s(), kw("ORDER"), s(), kw("BY"), s(),
                         groupBy.isEmpty() ? column(scope) : QStringLiteral("1"),
                         in.flag() ? cat({s(), kw(in.flag() ? "ASC" : "DESC")}) : QString()});
        }
        return text;
    }

    // Makes up to four draws for a table with a schema, skipping DUAL. After that it falls back to
    // the first table listed, which has a schema unless no attached schema had any tables.
    const Table& writableTable()
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            const Table& table = choose(host->tables);
            if (!table.schema.isEmpty())
                return table;
        }
        return host->tables.first();
    }

    // Makes one to three draws and drops repeats, so INSERT never names a column twice; draws A,
    // B, A give (A, B). Names are compared before kw changes their letter case.
    QStringList someColumns(const Table& table)
    {
        QStringList chosen;
        for (int n = 1 + in.pick(3); n > 0; --n) {
            const QString name = choose(table.columns);
            if (!chosen.contains(name))
                chosen << name;
        }
        QStringList written;
        for (const QString& name : chosen)
            written << kw(name);
        return written;
    }

    // The VALUES list has one expression per chosen column. The expressions get an empty scope, so
    // they hold no column references.
    QString insertValues()
    {
        const Table& table = writableTable();
        const QStringList columns = someColumns(table);
        return cat({kw("INSERT"), s(), kw("INTO"), s(), kw(table.schema), QStringLiteral("."), kw(table.name),
                    s(), QStringLiteral("("), joined(columns), QStringLiteral(")"), s(), kw("VALUES"), s(),
                    QStringLiteral("("), list(int(columns.size()), [&] { return expression(1, {}); }),
                    QStringLiteral(")")});
    }

    // The SELECT is asked for exactly as many columns as the INSERT lists.
    QString insertSelect()
    {
        const Table& table = writableTable();
        const QStringList columns = someColumns(table);
        return cat({kw("INSERT"), s(), kw("INTO"), s(), kw(table.schema), QStringLiteral("."), kw(table.name),
                    s(), QStringLiteral("("), joined(columns), QStringLiteral(")"), s(),
                    query(1, {}, false, int(columns.size()))});
    }

    // The target of an UPDATE or DELETE, and the name that conditions qualify its columns with.
    QString target(const Table& table, Scope& scope)
    {
        const QString name = cat({kw(table.schema), QStringLiteral("."), kw(table.name)});
        // When pick(4) is 0, the target gets the alias ALVO. Otherwise its columns are qualified
        // with the bare table name, without the schema.
        if (in.pick(4) == 0) {
            scope.append({QStringLiteral("ALVO"), table.columns});
            return cat({name, s(), kw("ALVO")});
        }
        scope.append({table.name, table.columns});
        return name;
    }

    QString update()
    {
        const Table& table = writableTable();
        Scope scope;
        QString text = cat({kw("UPDATE"), s(), target(table, scope), s(), kw("SET"), s()});
        // One or two assignments; the same column may be drawn twice. Their expressions may name
        // the target's columns through scope.
        text += list(1 + in.pick(2), [&] {
            return cat({kw(choose(table.columns)), s(), QStringLiteral("="), s(), expression(1, scope)});
        });
        if (in.flag())
            text += cat({s(), kw("WHERE"), s(), condition(1, scope)});
        return text;
    }

    QString remove()
    {
        const Table& table = writableTable();
        Scope scope;
        // FROM is optional, because Oracle accepts DELETE without it.
        QString text =
            cat({kw("DELETE"), s(), in.flag() ? cat({kw("FROM"), s()}) : QString(), target(table, scope)});
        if (in.flag())
            text += cat({s(), kw("WHERE"), s(), condition(1, scope)});
        return text;
    }

    // A PL/SQL statement of a block. Past depth 1, pick(5) leaves out the IF of the default case,
    // so nesting ends.
    QString step(int depth)
    {
        switch (depth > 1 ? in.pick(5) : in.pick(7)) {
        case 0: {
            const hostdb::RoutineCatalog::Entry& p = choose(host->procedures);
            QStringList args;
            const int count = p.minArgs + in.pick(p.maxArgs - p.minArgs + 1);
            for (int i = 0; i < count; ++i)
                args << expression(2, {});
            // Arguments are built at depth 2 with an empty scope. A procedure called with no
            // arguments may be written bare.
            return cat(
                {args.isEmpty() && in.flag() ? kw(p.name) : call(p.name, args), s(), QStringLiteral(";")});
        }
        case 1:
            return cat({insertValues(), QStringLiteral(";")});
        case 2:
            return cat({update(), QStringLiteral(";")});
        case 3:
            return cat({remove(), QStringLiteral(";")});
        case 4:
            return cat({kw(in.flag() ? "COMMIT" : "NULL"), QStringLiteral(";")});
        default: {
            // IF tests SQL%ROWCOUNT = 0 or SQL%NOTFOUND, and its body holds one or two nested
            // steps, each after a separator.
            const QString test = in.flag() ? cat({kw("SQL"), QStringLiteral("%"), kw("ROWCOUNT"), s(),
                                                  QStringLiteral("="), s(), QStringLiteral("0")})
                                           : cat({kw("SQL"), QStringLiteral("%"), kw("NOTFOUND")});
            QString body;
            for (int n = 1 + in.pick(2); n > 0; --n)
                body += cat({s(), step(depth + 1)});
            return cat({kw("IF"), s(), test, s(), kw("THEN"), body, s(), kw("END"), s(), kw("IF"),
                        QStringLiteral(";")});
        }
        }
    }

    // BEGIN, one to four steps each ending in ';', then END followed by ';'. That final ';' is the
    // one statement() may chop off.
    QString block()
    {
        QString text = kw("BEGIN");
        for (int n = 1 + in.pick(4); n > 0; --n)
            text += cat({s(), step(0)});
        return cat({text, s(), kw("END"), QStringLiteral(";")});
    }

    // A reference only, so the FuzzInput must outlive the Generator.
    fuzz::FuzzInput& in;
    int m_level = 0;
};

// --- Checks -----------------------------------------------------------------------------------

// SQLite's lexical view of the output: the code outside literals, quoted names and comments.
QString codeOutsideLiterals(const QString& sql)
{
    QString code;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        // Each run inside ', ", ` or [ ] becomes one blank. A doubled closing quote stays inside
        // the run, except for ']'. For example, 'a''b' becomes a single blank.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            ++i;
            while (i < n) {
                if (sql[i] == close) {
                    if (close != u']' && i + 1 < n && sql[i + 1] == close) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Steps past the closer. A quote left open consumes the rest of the text.
            ++i;
            code += u' ';
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            // The '\n' itself is not consumed, so it is copied on the next pass.
            while (i < n && sql[i] != u'\n')
                ++i;
            code += u' ';
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            // A block comment left open runs to the end of the text.
            i = end < 0 ? n : end + 2;
            code += u' ';
        } else {
            code += c;
            ++i;
        }
    }
    return code;
}

// Looks only at code outside literals and comments, so operator text in the generator's literals
// and comments is allowed. A lone '@' passes; only '@' followed by a letter, digit or '_' counts
// as a link.
void requireNoOracleOperators(const QString& oracle, const QString& sql)
{
    const QString detail = QStringLiteral("Oracle:\n%1\nSQLite:\n%2").arg(oracle, sql);
    const QString code = codeOutsideLiterals(sql);
    if (code.contains(QStringLiteral("||")))
        fuzz::fail("no || is left to SQLite, which has other NULL rules", detail);
    QString compact = code;
    // Blanks are removed before searching, so a mark written as "( + )" is caught as "(+)".
    compact.remove(u' ').remove(u'\t').remove(u'\n').remove(u'\r');
    if (compact.contains(QStringLiteral("(+)")))
        fuzz::fail("no (+) outer join mark is left", detail);
    for (qsizetype at = code.indexOf(u'@'); at >= 0; at = code.indexOf(u'@', at + 1)) {
        if (at + 1 < code.size() && (code[at + 1].isLetterOrNumber() || code[at + 1] == u'_'))
            fuzz::fail("no @link is left", detail);
    }
    if (code.contains(QStringLiteral("^=")))
        fuzz::fail("no ^= is left, which SQLite does not know", detail);
}

// For example, a separator "\r\n" leaves "-- fim\r" in a comment as SQLite reads it, and this
// compares it as "-- fim".
QString withoutTrailingSpace(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Every line comment of the SQLite text, as SQLite reads it (to the next \n), is one of the
// Oracle text's line comments (blanks at their ends aside): a comment that ran on would hide the
// rest of its line.
void requireLineCommentsWhole(const QString& oracle, const QString& sql)
{
    QStringList written;
    // The Oracle side's line comments come from the library's own Tokenizer, with their trailing
    // blanks dropped.
    for (const hostdb::Token& token : hostdb::Tokenizer::tokenize(oracle)) {
        if (token.type == hostdb::Token::Type::Comment && token.text.startsWith(QStringLiteral("--")))
            written << withoutTrailingSpace(token.text);
    }
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql[i];
        // Only ' and " are skipped as quoted runs here, and a doubled closing quote stays inside
        // the run.
        if (c == u'\'' || c == u'"') {
            for (++i; i < n; ++i) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            ++i;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype end = sql.indexOf(u'\n', i);
            if (end < 0)
                end = n;
            // The SQLite comment, read up to the next '\n', must equal some whole Oracle line
            // comment. A comment that grew to take in code from the line after it fails this test.
            if (!written.contains(withoutTrailingSpace(sql.mid(i, end - i))))
                fuzz::fail("a line comment ends where it ended in the Oracle text",
                           QStringLiteral("Oracle:\n%1\nSQLite:\n%2").arg(oracle, sql));
            // Stops at the '\n', which is then passed over as ordinary text.
            i = end;
        } else {
            ++i;
        }
    }
}

// Query and DML translations give t.sql. For any kind, the steps are walked depth-first through
// nested bodies, collecting each non-empty sql and argsSql. collect is a std::function so that the
// lambda can call itself.
QList<QString> statementsOf(const Translation& t)
{
    QList<QString> sql;
    const std::function<void(const QList<hostdb::BlockStep>&)> collect =
        [&](const QList<hostdb::BlockStep>& steps) {
            for (const hostdb::BlockStep& step : steps) {
                if (!step.sql.isEmpty())
                    sql << step.sql;
                if (!step.argsSql.isEmpty())
                    sql << step.argsSql;
                collect(step.body);
            }
        };
    if (t.kind == Translation::Kind::Query || t.kind == Translation::Kind::Dml)
        sql << t.sql;
    collect(t.steps);
    return sql;
}

// Prepares the first statement of sql on the shared connection. Only errors starting with "no such
// " are allowed, and on success everything after the first statement must be blank or comment.
void requirePrepares(const QString& oracle, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(host->db, text.constData(), int(text.size()), &stmt, &tail);
    // The error message is read right after the prepare call, before sqlite3_finalize runs on the
    // connection.
    const QString message = QString::fromUtf8(sqlite3_errmsg(host->db));
    // tail points into text, which is still alive here; it is read only when the prepare
    // succeeded.
    const QString rest = rc == SQLITE_OK ? QString::fromUtf8(tail) : QString();
    sqlite3_finalize(stmt);
    const QString detail = QStringLiteral("Oracle:\n%1\nSQLite:\n%2\n%3").arg(oracle, sql, message);
    if (rc != SQLITE_OK) {
        if (!message.startsWith(QStringLiteral("no such ")))
            fuzz::fail("a translated statement prepares on SQLite", detail);
        return;
    }
    // codeOutsideLiterals turns comments into blanks, so a trailing comment passes but a second
    // statement fails.
    if (!codeOutsideLiterals(rest).trimmed().isEmpty())
        fuzz::fail("a translated statement is one statement", detail);
}

// Oracle's errors for a statement it cannot read: the translator raises no other.
bool isSyntaxError(int code)
{
    static const QList<int> codes{900, 903, 907, 908,  911,  920,  922,  923,  925,
                                  933, 936, 988, 1740, 1742, 1745, 1756, 6550, 6576};
    return codes.contains(code);
}

// Raw text: refused only with one of Oracle's syntax errors.
bool translates(const QString& oracle, Translation& out)
{
    try {
        // A translation that succeeds returns true, and the caller then checks it.
        out = translator->translate(oracle);
        return true;
    } catch (const hostdb::OracleError& e) {
        // An OracleError whose code is not in the list fails the run, and so does any other
        // std::exception.
        if (!isSyntaxError(e.code()))
            fuzz::fail("the translator raises nothing but Oracle's syntax errors", e.message());
        return false;
    } catch (const std::exception&) {
        fuzz::fail("the translator raises nothing but Oracle's syntax errors");
    }
}

// A generated statement: what Oracle takes is refused at most as a construct the embedded
// server cannot run (ORA-00900), never for its syntax; a statement broken as Oracle refuses it
// is refused with Oracle's error.
bool translatesGenerated(const QString& oracle, int refusal, Translation& out)
{
    try {
        out = translator->translate(oracle);
    } catch (const hostdb::OracleError& e) {
        // With an expected refusal, only that exact code passes. For example, refusal 911 accepts
        // ORA-00911 and fails on ORA-00933.
        if (refusal != 0 && e.code() != refusal)
            fuzz::fail(
                "a statement Oracle refuses gets Oracle's error",
                QStringLiteral("ORA-%1 expected for:\n%2\ngot %3").arg(refusal).arg(oracle, e.message()));
        // Without an expected refusal, ORA-00900 is the only error accepted.
        if (refusal == 0 && e.code() != 900)
            fuzz::fail("what Oracle takes is never refused for its syntax",
                       QStringLiteral("%1\n%2").arg(oracle, e.message()));
        return false;
    }
    // A statement that was broken on purpose must not translate.
    if (refusal != 0)
        fuzz::fail("a statement Oracle refuses is refused",
                   QStringLiteral("ORA-%1 expected for:\n%2").arg(refusal).arg(oracle));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The application object is created before the schema and the translator that use Qt.
    application = std::make_unique<QCoreApplication>(*argc, *argv);
    host = std::make_unique<HostSchema>();
    // The translator gets the same routine catalog that filled host->functions and
    // host->procedures, so generated calls name routines it knows.
    translator = std::make_unique<hostdb::Translator>(hostdb::Routines::catalog());
    // Releases the translator, then the schema (closing the connection and deleting its
    // directory), then the application.
    std::atexit([] {
        translator.reset();
        host.reset();
        application.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A first byte of 0 selects the generator, which reads the remaining bytes. Empty input takes
    // the raw-text path.
    if (size > 0 && data[0] == 0) {
        fuzz::FuzzInput input(data + 1, size - 1);
        Generator generator(input);
        const QString oracle = generator.statement();
        Translation t;
        if (!translatesGenerated(oracle, generator.refusal, t))
            return 0;
        for (const QString& sql : statementsOf(t)) {
            requireNoOracleOperators(oracle, sql);
            requireLineCommentsWhole(oracle, sql);
            requirePrepares(oracle, sql);
        }
        return 0;
    }

    const QString oracle = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Translation t;
    if (!translates(oracle, t))
        return 0;
    Translation again;
    // The second translation must also succeed and give the same sql and the same number of steps.
    // A refusal the second time makes translates return false, and the requirement fails.
    require(translates(oracle, again) && again.sql == t.sql && again.steps.size() == t.steps.size(),
            "a statement translates the same way twice");
    // Raw text gets the operator and comment checks but is never prepared on SQLite.
    for (const QString& sql : statementsOf(t)) {
        requireNoOracleOperators(oracle, sql);
        requireLineCommentsWhole(oracle, sql);
    }
    return 0;
}
