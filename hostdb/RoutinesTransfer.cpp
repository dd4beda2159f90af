/*
 * Server routines for stock transfers between warehouses and their outgoing invoice (nota de
 * saída): validate, create or update, delete, and generate items. Every entry point first loads
 * the transfer and both warehouses with carrega. It then runs checks that refuse with OracleError
 * codes in 20200..20233 or 20900, and only then writes. Accounting validation in contabiliza runs
 * before the invoice is inserted or updated, and on refusal it leaves its reasons in the session's
 * accounting package state. New keys come from the session's nextValue callback.
 */
#include "hostdb/RoutinesTransfer.h"

#include "hostdb/OracleError.h"
#include "hostdb/RoutinesAccounting.h"
#include "hostdb/RoutinesStock.h"
#include "hostdb/Session.h"
#include "hostdb/Sqlite.h"

#include <QDateTime>
#include <QList>
#include <algorithm>

namespace hostdb::transferencia {

namespace {

// One warehouse row as read by almoxarifado(). terceiros and ativo are true only when the column
// holds 1.
struct Almoxarifado
{
    qint64 codigo = 0;
    QString nome;
    qint64 empresa = 0;
    bool terceiros = false;
    bool ativo = true;
    // Kept as a QVariant so that a null entity can be told apart from a real one.
    QVariant entidade;
};

// One transfer with both its warehouses. situacao 'P' is the only state that allows a new invoice
// or item generation.
struct Transferencia
{
    qint64 id = 0;
    Almoxarifado origem;
    Almoxarifado destino;
    QDateTime data;
    QString situacao;
    QVariant sequencialNotaSaida;

    // Two different companies, or any third-party warehouse, make the transfer need an invoice. A
    // transfer between the company's own warehouses does not.
    bool interEmpresas() const { return origem.empresa != destino.empresa; }
    bool comTerceiros() const { return origem.terceiros || destino.terceiros; }
};

// existe stays false both when the transfer has no invoice link and when the linked row is gone.
struct NotaSaida
{
    bool existe = false;
    qint64 sequencial = 0;
    qint64 numero = 0;
    QString situacao;
};

struct Item
{
    qint64 material = 0;
    QString nome;
    double quantidade = 0;
    double valorUnitario = 0;
    // True when the material has an accounting account. contabiliza needs one for every item.
    bool temConta = false;
};

// Marked noreturn so callers can rely on control never passing a refusal, as geraItemTransferencia
// does with its warehouse pointers.
[[noreturn]] void recusa(int codigo, const QString& texto)
{
    throw OracleError(codigo, texto);
}

QString situacaoTransferencia(const QString& s)
{
    if (s == QLatin1String("E"))
        return QStringLiteral("efetuada");
    if (s == QLatin1String("C"))
        return QStringLiteral("cancelada");
    if (s == QLatin1String("R"))
        return QStringLiteral("denegada");
    // Any other code, 'P' included, reads as "pendente".
    return QStringLiteral("pendente");
}

QString situacaoNota(const QString& s)
{
    if (s == QLatin1String("I"))
        return QStringLiteral("impressa");
    if (s == QLatin1String("C"))
        return QStringLiteral("cancelada");
    if (s == QLatin1String("R"))
        return QStringLiteral("denegada");
    // 'G' and any unknown code read as "gerada".
    return QStringLiteral("gerada");
}

bool nulo(const QVariant& v)
{
    // An empty string counts as null here too, so an empty entity or code takes the null path.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

qint64 chaveTransferencia(const QVariant& id)
{
    if (nulo(id))
        recusa(20200, QStringLiteral("Transferência não informada."));
    // Fractions are dropped by the integer cast, so "12,7" becomes 12. Non-numeric text raises
    // 1722 through estoque::numero.
    return qint64(estoque::numero(id));
}

// `primeira` is the index of the first of six consecutive columns, in the order code, name,
// company, third-party flag, active flag, entity. carrega reads the origin from 4 and the
// destination from 10.
Almoxarifado almoxarifado(const Statement& st, int primeira)
{
    Almoxarifado a;
    a.codigo = st.value(primeira).toLongLong();
    a.nome = st.value(primeira + 1).toString();
    a.empresa = st.value(primeira + 2).toLongLong();
    a.terceiros = st.value(primeira + 3).toInt() == 1;
    a.ativo = st.value(primeira + 4).toInt() == 1;
    a.entidade = st.value(primeira + 5);
    return a;
}

// Both joins are inner, so a transfer whose origin or destination warehouse row is missing is
// refused as not registered (20201).
Transferencia carrega(sqlite3* db, const QVariant& id)
{
    const qint64 chave = chaveTransferencia(id);
    Statement st(
        db, QStringLiteral("SELECT T.ID_TRANSFERENCIA, T.DATA, T.SITUACAO, T.SEQUENCIAL_NOTA_SAIDA, "
                           "       O.CODIGO_ALMOXARIFADO, O.NOME, O.CODIGO_EMPRESA, O.TERCEIROS, "
                           "       O.ATIVO, O.ID_ENTIDADE, "
                           "       D.CODIGO_ALMOXARIFADO, D.NOME, D.CODIGO_EMPRESA, D.TERCEIROS, "
                           "       D.ATIVO, D.ID_ENTIDADE "
                           "  FROM QORTA_MAT.TRANSFERENCIA T "
                           "  JOIN QORTA_MAT.ALMOXARIFADO O ON O.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO "
                           "  JOIN QORTA_MAT.ALMOXARIFADO D "
                           "    ON D.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO_DESTINO "
                           " WHERE T.ID_TRANSFERENCIA = ?1"));
    st.bind(1, chave);
    if (!st.next())
        recusa(20201, QStringLiteral("Transferência %1 não cadastrada.").arg(chave));
    Transferencia t;
    t.id = st.value(0).toLongLong();
    t.data = st.value(1).toDateTime();
    t.situacao = st.value(2).toString();
    t.sequencialNotaSaida = st.value(3);
    t.origem = almoxarifado(st, 4);
    t.destino = almoxarifado(st, 10);
    return t;
}

NotaSaida notaDe(sqlite3* db, const Transferencia& t)
{
    NotaSaida n;
    // Without a link, no query is made and existe stays false.
    if (nulo(t.sequencialNotaSaida))
        return n;
    Statement st(
        db, QStringLiteral("SELECT SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SITUACAO FROM QORTA_MAT.NOTA_SAIDA "
                           " WHERE SEQUENCIAL_NOTA_SAIDA = ?1"));
    st.bind(1, t.sequencialNotaSaida);
    if (st.next()) {
        n.existe = true;
        n.sequencial = st.value(0).toLongLong();
        n.numero = st.value(1).toLongLong();
        n.situacao = st.value(2).toString();
    }
    return n;
}

// Items come in ID_ITEM_TRANSFERENCIA order, which decides which item a refusal names first.
QList<Item> itens(sqlite3* db, qint64 id)
{
    QList<Item> lista;
    Statement st(db, QStringLiteral("SELECT I.CODIGO_MATERIAL, M.NOME, I.QUANTIDADE, I.VALOR_UNITARIO, "
                                    "       M.CONTA_CONTABIL "
                                    "  FROM QORTA_MAT.ITEM_TRANSFERENCIA I "
                                    "  JOIN QORTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL "
                                    " WHERE I.ID_TRANSFERENCIA = ?1 "
                                    " ORDER BY I.ID_ITEM_TRANSFERENCIA"));
    st.bind(1, id);
    while (st.next()) {
        Item item;
        item.material = st.value(0).toLongLong();
        item.nome = st.value(1).toString();
        item.quantidade = st.value(2).toDouble();
        item.valorUnitario = st.value(3).toDouble();
        item.temConta = !nulo(st.value(4));
        lista.append(item);
    }
    return lista;
}

// A row found, which is a valid scalar, means some product of the material has a non-zero ICMS
// group.
bool temGrupoIcms(sqlite3* db, qint64 material)
{
    return scalar(
               db,
               QStringLiteral("SELECT 1 FROM QORTA_VEN.V_PRODUTO "
                              " WHERE CODIGO_MATERIAL = ?1 AND COALESCE(CODIGO_GRUPO_ICMS, 0) <> 0 LIMIT 1"),
               {material})
        .isValid();
}

// Every item's quantity and value are checked before any ICMS lookup. So a 20208 on any item wins
// over a 20209, and within each pass the first item in order is the one named.
QList<Item> validaItens(sqlite3* db, const Transferencia& t)
{
    const QList<Item> lista = itens(db, t.id);
    if (lista.isEmpty())
        recusa(20207, QStringLiteral("A transferência %1 não possui itens.").arg(t.id));
    for (const Item& item : lista) {
        if (item.quantidade <= 0.0 || item.valorUnitario <= 0.0)
            recusa(20208,
                   QStringLiteral("O item do material %1 - %2 está sem quantidade ou sem valor unitário.")
                       .arg(item.material)
                       .arg(item.nome));
    }
    for (const Item& item : lista) {
        if (!temGrupoIcms(db, item.material))
            recusa(20209, QStringLiteral("O material %1 - %2 não possui Grupo de ICMS informado no cadastro.")
                              .arg(item.material)
                              .arg(item.nome));
    }
    return lista;
}

// The invoice goes to the third party of a destination warehouse of third parties, otherwise to the
// destination company; either way as the customer that shares the party's entity.
qint64 cliente(sqlite3* db, const Transferencia& t)
{
    QVariant entidade;
    QString parte;
    // A third-party destination with a null entity falls back to the destination company's entity.
    if (t.destino.terceiros && !nulo(t.destino.entidade)) {
        entidade = t.destino.entidade;
        parte = QStringLiteral("o terceiro do almoxarifado %1").arg(t.destino.codigo);
    } else {
        entidade =
            scalar(db, QStringLiteral("SELECT ID_ENTIDADE FROM QORTA_FIS.EMPRESA WHERE CODIGO_EMPRESA = ?1"),
                   {t.destino.empresa});
        parte = QStringLiteral("a empresa de destino %1").arg(t.destino.empresa);
    }
    // Only active clients count. When several share the entity, the lowest code wins.
    const QVariant codigo =
        nulo(entidade)
            ? QVariant()
            : scalar(db,
                     QStringLiteral("SELECT CODIGO_CLIENTE FROM QORTA_FIN.CLIENTE "
                                    " WHERE ID_ENTIDADE = ?1 AND ATIVO = 1 ORDER BY CODIGO_CLIENTE LIMIT 1"),
                     {entidade});
    // A missing entity and a missing client give the same refusal, naming the party that was
    // looked up.
    if (nulo(codigo))
        recusa(20210,
               QStringLiteral("Não há cliente cadastrado para %1: a nota de saída não pode ser emitida.")
                   .arg(parte));
    return codigo.toLongLong();
}

// Drops the milliseconds, keeping the date and whole seconds.
QDateTime agora()
{
    const QDateTime now = serverNow();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// The online accounting of the origin company books the invoice at once; an incomplete
// configuration rejects it, leaving the reasons in the session's package state.
void contabiliza(Session& session, const Transferencia& t, const QList<Item>& lista, qint64 numeroNota)
{
    Statement st(session.db, QStringLiteral("SELECT CONTABILIZACAO_ONLINE, CONTA_TRANSFERENCIA "
                                            "  FROM QORTA_FIS.CONFIG_CONTABIL WHERE CODIGO_EMPRESA = ?1"));
    st.bind(1, t.origem.empresa);
    // No configuration row, or online accounting not set to 1, means nothing is checked.
    if (!st.next() || st.value(0).toInt() != 1)
        return;
    const bool temContaTransferencia = !nulo(st.value(1));

    QStringList motivos;
    if (!temContaTransferencia)
        motivos << QStringLiteral("Conta contábil de transferência não configurada para a empresa %1.")
                       .arg(t.origem.empresa);
    for (const Item& item : lista) {
        if (!item.temConta)
            motivos << QStringLiteral("Material %1 - %2 sem conta contábil de estoque configurada.")
                           .arg(item.material)
                           .arg(item.nome);
    }
    if (motivos.isEmpty())
        return;
    // All reasons of one rejection share one timestamp and the invoice number as their document.
    const QDateTime quando = agora();
    for (const QString& motivo : std::as_const(motivos)) {
        contabil::Inconsistencia i;
        i.empresa = t.origem.empresa;
        i.data = quando;
        i.chave = t.id;
        i.especie = QStringLiteral("NOTA SAIDA");
        i.documento = QString::number(numeroNota);
        i.descricao = motivo;
        // The reasons are stored before the refusal is thrown, so they stay in the session
        // afterwards. grava_inconsistencia can then write them.
        contabil::registra(session, i);
    }
    recusa(20900, QStringLiteral("CTB_ONLINE - A contabilização on-line rejeitou a nota de saída %1 da "
                                 "transferência %2. Verifique as inconsistências contábeis.")
                      .arg(numeroNota)
                      .arg(t.id));
}

qint64 proximo(Session& session, const QString& sequencia)
{
    // With no sequence source installed, the call fails like a missing Oracle sequence.
    if (!session.nextValue)
        throw OracleError(2289, QStringLiteral("sequence %1 does not exist").arg(sequencia));
    return session.nextValue(sequencia);
}

// Everything that must hold before a transfer receives its first invoice.
QList<Item> validaParaNota(sqlite3* db, const Transferencia& t)
{
    // The checks run in this order, so a transfer that is not pending is refused as such before
    // its invoice, its warehouses or its items are examined.
    if (t.situacao != QLatin1String("P"))
        recusa(20202, QStringLiteral("A transferência %1 está %2: a nota de saída não pode ser gerada.")
                          .arg(t.id)
                          .arg(situacaoTransferencia(t.situacao)));
    const NotaSaida nota = notaDe(db, t);
    if (nota.existe)
        recusa(20203, QStringLiteral("A transferência %1 já possui a nota de saída %2 (%3).")
                          .arg(t.id)
                          .arg(nota.numero)
                          .arg(situacaoNota(nota.situacao)));
    if (!t.interEmpresas() && !t.comTerceiros())
        recusa(20204,
               QStringLiteral("A transferência %1 é entre almoxarifados próprios da mesma empresa e não "
                              "gera nota de saída.")
                   .arg(t.id));
    if (!t.origem.ativo)
        recusa(20205, QStringLiteral("O almoxarifado de origem %1 - %2 está inativo.")
                          .arg(t.origem.codigo)
                          .arg(t.origem.nome));
    if (!t.destino.ativo)
        recusa(20206, QStringLiteral("O almoxarifado de destino %1 - %2 está inativo.")
                          .arg(t.destino.codigo)
                          .arg(t.destino.nome));
    const QList<Item> lista = validaItens(db, t);
    // The client code is discarded here. The call is made only so that a missing client refuses
    // (20210) during validation.
    cliente(db, t);
    return lista;
}

struct Totais
{
    qint64 itens = 0;
    double valor = 0;
};

Totais totais(sqlite3* db, qint64 id)
{
    // COUNT makes the query return one row even for a transfer with no items. The value is rounded
    // to 2 decimals.
    Statement st(db, QStringLiteral("SELECT COUNT(*), ROUND(COALESCE(SUM(VALOR_TOTAL), 0), 2) "
                                    "  FROM QORTA_MAT.ITEM_TRANSFERENCIA WHERE ID_TRANSFERENCIA = ?1"));
    st.bind(1, id);
    Totais t;
    if (st.next()) {
        t.itens = st.value(0).toLongLong();
        t.valor = st.value(1).toDouble();
    }
    return t;
}

} // namespace

// Runs the same checks as creating a new invoice without writing anything. It still refuses if an
// invoice already exists.
void validaDadosTransferencia(Session& session, const QVariant& idTransferencia)
{
    const Transferencia t = carrega(session.db, idTransferencia);
    validaParaNota(session.db, t);
}

// Creates the transfer's invoice, or refreshes the client and totals of an existing one. For an
// existing invoice the pending-state, warehouse and kind checks are skipped, but the items, the
// client and the accounting are checked again.
void atualizaNotaSaida(Session& session, const QVariant& idTransferencia)
{
    sqlite3* db = session.db;
    const Transferencia t = carrega(db, idTransferencia);
    const NotaSaida nota = notaDe(db, t);

    if (nota.existe) {
        // Only an invoice still in 'G' can change. Printed, cancelled or denied ones refuse with
        // 20211.
        if (nota.situacao != QLatin1String("G"))
            recusa(20211,
                   QStringLiteral("A nota de saída %1 da transferência %2 está %3 e não pode ser alterada.")
                       .arg(nota.numero)
                       .arg(t.id)
                       .arg(situacaoNota(nota.situacao)));
        const QList<Item> lista = validaItens(db, t);
        const qint64 codigoCliente = cliente(db, t);
        // Runs before the UPDATE, so an accounting refusal leaves the invoice unchanged.
        contabiliza(session, t, lista, nota.numero);
        const Totais soma = totais(db, t.id);
        execute(db,
                QStringLiteral("UPDATE QORTA_MAT.NOTA_SAIDA SET CODIGO_CLIENTE = ?1, QUANTIDADE_ITENS = ?2, "
                               "       VALOR_TOTAL = ?3 WHERE SEQUENCIAL_NOTA_SAIDA = ?4"),
                {codigoCliente, soma.itens, soma.valor, nota.sequencial});
        return;
    }

    const QList<Item> lista = validaParaNota(db, t);
    const qint64 codigoCliente = cliente(db, t);
    // The next number in series '1' of the origin company. For example, a highest number of 41
    // gives 42, and no invoice gives 1.
    const qint64 numero =
        scalar(db,
               QStringLiteral("SELECT COALESCE(MAX(NOTA_SAIDA), 0) + 1 FROM QORTA_MAT.NOTA_SAIDA "
                              " WHERE CODIGO_EMPRESA = ?1 AND SERIE = '1'"),
               {t.origem.empresa})
            .toLongLong();
    // Runs before the sequence value is taken and before any write, so an accounting refusal uses
    // no sequence value and inserts nothing.
    contabiliza(session, t, lista, numero);
    const qint64 sequencial = proximo(session, QStringLiteral("QORTA_MAT.SQ_NOTA_SAIDA"));
    const QDateTime quando = agora();
    const Totais soma = totais(db, t.id);
    // DATA_EMISSAO is the day at midnight and DATA_SAIDA the same moment with its time. The new
    // invoice starts in 'G'.
    execute(
        db,
        QStringLiteral("INSERT INTO QORTA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, "
                       "       SERIE, DATA_EMISSAO, DATA_SAIDA, SITUACAO, CODIGO_CLIENTE, ID_TRANSFERENCIA, "
                       "       QUANTIDADE_ITENS, VALOR_TOTAL, USUARIO) "
                       "VALUES (?1, ?2, ?3, '1', ?4, ?5, 'G', ?6, ?7, ?8, ?9, ?10)"),
        {sequencial, t.origem.empresa, numero, quando.date().startOfDay(), quando, codigoCliente, t.id,
         soma.itens, soma.valor, session.user});
    // The transfer's link to its invoice is set only after the invoice row exists.
    execute(db,
            QStringLiteral(
                "UPDATE QORTA_MAT.TRANSFERENCIA SET SEQUENCIAL_NOTA_SAIDA = ?1 WHERE ID_TRANSFERENCIA = ?2"),
            {sequencial, t.id});
}

// Deletes the transfer's invoice while it is still 'G'. A transfer without an invoice just loses
// any dangling link.
void excluiNotaSaida(Session& session, const QVariant& idTransferencia)
{
    sqlite3* db = session.db;
    const Transferencia t = carrega(db, idTransferencia);
    const NotaSaida nota = notaDe(db, t);
    if (!nota.existe) {
        // A link to an invoice that no longer exists is simply dropped.
        if (!nulo(t.sequencialNotaSaida))
            execute(db,
                    QStringLiteral("UPDATE QORTA_MAT.TRANSFERENCIA SET SEQUENCIAL_NOTA_SAIDA = NULL "
                                   " WHERE ID_TRANSFERENCIA = ?1"),
                    {t.id});
        return;
    }
    // A printed, cancelled or denied invoice refuses with 20221 and nothing is deleted.
    if (nota.situacao != QLatin1String("G"))
        recusa(20221, QStringLiteral("A nota de saída %1 está %2 e não pode ser excluída.")
                          .arg(nota.numero)
                          .arg(situacaoNota(nota.situacao)));
    // The database clears the transfer's link when its invoice goes.
    execute(db, QStringLiteral("DELETE FROM QORTA_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = ?1"),
            {nota.sequencial});
}

// Item generation replenishes a warehouse up to its maximum stock from the transfer's other
// warehouse: for every material registered active in both, transferable (type 'M', not of direct
// application, not blocked, with its ICMS tax group) and not yet an item of the transfer, the item's
// quantity is what the warehouse lacks up to ESTOQUE_MAXIMO, limited to the other warehouse's
// balance, in the material's own unit and valued at the giving company's average cost.
void geraItemTransferencia(Session& session, const QVariant& codigoAlmoxarifado,
                           const QVariant& idTransferencia)
{
    // Refuses unless the transfer is pending and has no invoice link. The given warehouse must be
    // the transfer's origin or destination.
    sqlite3* db = session.db;
    const Transferencia t = carrega(db, idTransferencia);
    if (t.situacao != QLatin1String("P"))
        recusa(20231, QStringLiteral("A transferência %1 está %2: os itens não podem ser gerados.")
                          .arg(t.id)
                          .arg(situacaoTransferencia(t.situacao)));
    if (!nulo(t.sequencialNotaSaida))
        recusa(20232,
               QStringLiteral("A transferência %1 já possui nota de saída: os itens não podem ser gerados.")
                   .arg(t.id));
    // A null warehouse becomes 0 and is then compared like any other code.
    const qint64 almoxarifado = nulo(codigoAlmoxarifado) ? 0 : qint64(estoque::numero(codigoAlmoxarifado));
    const Almoxarifado* recebe = nullptr;
    const Almoxarifado* entrega = nullptr;
    // The destination is checked first, so a transfer whose two warehouses share a code always
    // replenishes the destination.
    if (almoxarifado == t.destino.codigo) {
        recebe = &t.destino;
        entrega = &t.origem;
    } else if (almoxarifado == t.origem.codigo) {
        recebe = &t.origem;
        entrega = &t.destino;
    } else {
        recusa(20233, QStringLiteral("O almoxarifado %1 não é de origem nem de destino da transferência %2.")
                          .arg(almoxarifado)
                          .arg(t.id));
    }

    struct Candidato
    {
        qint64 material;
        QString unidade;
        double quantidade;
    };
    QList<Candidato> candidatos;
    {
        // One row per candidate material. R is the receiving warehouse's stock, E the giving
        // one's, and a material counts as blocked when its latest history entry has type 'B'.
        Statement st(db,
                     QStringLiteral(
                         "SELECT M.CODIGO_MATERIAL, M.CODIGO_UNIDADE_MEDIDA, "
                         "       R.ESTOQUE_MAXIMO - R.SALDO, E.SALDO "
                         "  FROM QORTA_MAT.ESTOQUE R "
                         "  JOIN QORTA_MAT.ESTOQUE E "
                         "    ON E.CODIGO_MATERIAL = R.CODIGO_MATERIAL AND E.CODIGO_ALMOXARIFADO = ?2 "
                         "  JOIN QORTA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = R.CODIGO_MATERIAL "
                         " WHERE R.CODIGO_ALMOXARIFADO = ?1 "
                         "   AND R.ATIVO = 1 AND E.ATIVO = 1 "
                         "   AND M.TIPO_MATERIAL = 'M' AND COALESCE(M.APLICACAO_DIRETA, 0) <> 1 "
                         "   AND R.ESTOQUE_MAXIMO > R.SALDO AND E.SALDO > 0 "
                         "   AND EXISTS (SELECT 1 FROM QORTA_VEN.PRODUTO P "
                         "                WHERE P.CODIGO_MATERIAL = M.CODIGO_MATERIAL "
                         "                  AND COALESCE(P.CODIGO_GRUPO_ICMS, 0) <> 0) "
                         "   AND NOT EXISTS (SELECT 1 FROM QORTA_MAT.ITEM_TRANSFERENCIA I "
                         "                    WHERE I.ID_TRANSFERENCIA = ?3 "
                         "                      AND I.CODIGO_MATERIAL = M.CODIGO_MATERIAL) "
                         "   AND NOT EXISTS (SELECT 1 FROM QORTA_MAT.HISTORICO_BLOQUEIO_MATERIAL H "
                         "                    WHERE H.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND H.TIPO = 'B' "
                         "                      AND H.DATA = (SELECT MAX(U.DATA) "
                         "                                      FROM QORTA_MAT.HISTORICO_BLOQUEIO_MATERIAL U "
                         "                                     WHERE U.CODIGO_MATERIAL = M.CODIGO_MATERIAL)) "
                         " ORDER BY M.CODIGO_MATERIAL"));
        st.bind(1, recebe->codigo).bind(2, entrega->codigo).bind(3, t.id);
        // Takes the smaller of the shortfall and the giver's balance. For example, maximum 100 and
        // balance 30 give a shortfall of 70, and with 50 available at the giver the item gets 50.
        while (st.next())
            candidatos.append({st.value(0).toLongLong(), st.value(1).toString(),
                               std::min(st.value(2).toDouble(), st.value(3).toDouble())});
    }

    // The SELECT above is finished and released inside its own block before this insert is used.
    // Parameters ?4 and ?5 appear twice, so the typed quantity and unit are always the computed
    // quantity and the material's own unit.
    Statement insere(
        db, QStringLiteral("INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, "
                           "       ID_TRANSFERENCIA, CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, "
                           "       QUANTIDADE_DIGITADA, CODIGO_UNIDADE_DIGITADA, VALOR_UNITARIO, "
                           "       VALOR_TOTAL) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?4, ?5, ?6, ?7)"));
    for (const Candidato& c : std::as_const(candidatos)) {
        // The cost is taken at the transfer's date from the giving company's entries. With no
        // entries it is 0, the item is inserted with value 0, and validaItens refuses it later
        // when the invoice is made.
        const double custo = estoque::custoMedio(db, c.material, t.data, entrega->empresa);
        insere.reset();
        // Each item takes its own value from the session's item sequence.
        insere.bind(1, proximo(session, QStringLiteral("QORTA_MAT.SQ_ITEM_TRANSFERENCIA")))
            .bind(2, t.id)
            .bind(3, c.material)
            .bind(4, c.quantidade)
            .bind(5, c.unidade)
            .bind(6, custo)
            .bind(7, c.quantidade * custo);
        // Stepping until next() returns false runs the INSERT for this candidate.
        while (insere.next()) {
        }
    }
}

} // namespace hostdb::transferencia
