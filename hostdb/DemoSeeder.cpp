/*
 * Builds the demo data in memory (materials, their stock movements and the average costs derived
 * from them) and writes it through prepared statements into the schema files of a folder, all
 * attached to that folder's system.db. seedLinkedDatabase writes only the catalogue.
 * seedMainDatabase writes the catalogue, then the transfers with their items, output invoices,
 * size rows and, when a link folder is given, receipts in the linked qorta_mat.db, and finally
 * moves the sequences past the keys written. Semeadura owns the single connection and its one
 * transaction: comeca before any row, suspende and restaura around the bulk transfer rows, termina
 * last. Transferencias numbers every row from running counters, so keys follow from the order of
 * the writes.
 */
#include "hostdb/DemoSeeder.h"

#include "hostdb/Credentials.h"
#include "hostdb/DemoFiles.h"
#include "hostdb/Sqlite.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QList>
#include <QRegularExpression>
#include <QVariant>
#include <array>
#include <cmath>
#include <memory>
#include <sqlite3.h>
#include <vector>

// The demo data, fixed so that two builds give the same rows (only the password salts differ).
//
// Companies: 1 the main company (this database), 2 its branch, whose own database is reached
// through the link FILIAL2, 3 a company without database link. Warehouses 1-5 belong to company 1
// (3 inactive; 4 and 5 of third parties, 5 inactive), 10-13 to company 2 (12 inactive, 13 of third
// parties), 20 to company 3.
//
// Materials 1-12 are the cases the screens care about; 13 and up are ordinary materials:
//   1 own unit UN, equivalent units CX (100) and CT (12), average cost 0.65 in company 1 up to
//     2024-07-14 and 0.73 from 2024-07-15;   2 unit PR, sales product in CX of 12;
//   3 without ICMS tax group;   4 unit SC with equivalent KG (0.02);   5 deactivated in warehouse 1;
//   6 not registered in company 2's warehouses;   7 blocked;   8 blocked once, released since;
//   9 direct application, no stock movements;   10 type 'P' sold in sizes P, M, G, GG;
//   11 type 'M' sold in sizes 38-42;   12 without stock account (rejected by online accounting).
//
// Transfers 1-18 are the scenarios below, dated 2024-06-11 .. 2024-06-28; every further transfer
// is an ordinary one, older, following a fixed pattern of routes, statuses and invoices.

namespace hostdb {

namespace {

// The day of the newest transfer: Datas counts days back from it, and custoMedio ignores entries
// dated after it.
const QDate DataBase(2024, 6, 28);
// Materials 1 to this number are built by hand; ordinary materials, and the items of ordinary
// transfers, start at the next code.
constexpr int MateriaisEspeciais = 12;
// Ordinary transfers are spread over this many days, all before the oldest scenario.
constexpr int DiasDeHistorico = 730;

// A prepared insert, bound by position in the order of the calls.
class Insert final
{
public:
    // The persistent flag tells SQLite the statement is reused for many rows. On failure the
    // partial handle is finalized before the error is reported through raise.
    Insert(sqlite3* db, const char* sql) : m_db(db)
    {
        const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            raise(db, rc);
        }
    }
    ~Insert() { sqlite3_finalize(m_stmt); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // Every binder advances m_index first, since SQLite parameters count from 1; the calls for a
    // row must follow the order of the placeholders.
    Insert& i(qint64 value)
    {
        sqlite3_bind_int64(m_stmt, ++m_index, value);
        return *this;
    }
    Insert& d(double value)
    {
        sqlite3_bind_double(m_stmt, ++m_index, value);
        return *this;
    }
    Insert& t(const QByteArray& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary such as the result of
        // QString::toUtf8 may be destroyed right after the call.
        sqlite3_bind_text(m_stmt, ++m_index, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& t(const QString& value) { return t(value.toUtf8()); }
    Insert& t(const char* value)
    {
        sqlite3_bind_text(m_stmt, ++m_index, value, -1, SQLITE_TRANSIENT);
        return *this;
    }
    // Text that stays valid until run(): no copy, for the rows written by the million.
    Insert& s(const QByteArray& value)
    {
        // Used with buffers owned by the catalogue, Datas, Transferencias' members or static
        // codes, all of which outlive run().
        sqlite3_bind_text(m_stmt, ++m_index, value.constData(), int(value.size()), SQLITE_STATIC);
        return *this;
    }
    // For values whose type varies by row, such as a material's grupoIcms, which is an empty
    // QVariant for material 3.
    Insert& v(const QVariant& value)
    {
        sqlvalue::bind(m_stmt, ++m_index, value);
        return *this;
    }
    Insert& null()
    {
        sqlite3_bind_null(m_stmt, ++m_index);
        return *this;
    }
    // m_index goes back to 0 before the result is checked, so the next row binds from parameter 1
    // again. sqlite3_reset keeps the old bindings, so each row must bind every parameter.
    void run()
    {
        const int rc = sqlite3_step(m_stmt);
        m_index = 0;
        if (rc != SQLITE_DONE)
            raise(m_db, rc);
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    int m_index = 0;
};

// Midnight by default; Datas passes the times of day the demo uses.
QByteArray texto(const QDate& dia, const QTime& hora = QTime(0, 0))
{
    return sqlvalue::dateTimeText(QDateTime(dia, hora)).toUtf8();
}

// Rounds half away from zero at the given decimals: arredonda(1.23456, 2) scales to 123.456,
// rounds to 123 and gives 1.23.
double arredonda(double valor, int casas)
{
    const double escala = std::pow(10.0, casas);
    return std::round(valor * escala) / escala;
}

// --- catalogue -----------------------------------------------------------------------------

struct Empresa
{
    qint64 codigo;
    const char* razaoSocial;
    const char* fantasia;
    const char* cnpj;
    const char* cidade;
    const char* uf;
    // The same entity code appears on the customer and supplier rows that stand for this company,
    // e.g. company 2 with 1002 as customer 501 and supplier 801.
    qint64 entidade;
};

const Empresa Empresas[] = {
    {1, "Qorta Indústria e Comércio de Materiais Ltda.", "Qorta Matriz", "12.345.678/0001-90", "São Paulo",
     "SP", 1001},
    {2, "Qorta Filial Nordeste Ltda.", "Qorta Recife", "12.345.678/0002-71", "Recife", "PE", 1002},
    {3, "Armazém São João Comércio de Ferragens Ltda.", "Armazém São João", "98.765.432/0001-10", "Campinas",
     "SP", 1003},
};

struct Almoxarifado
{
    qint64 codigo;
    const char* nome;
    qint64 empresa;
    int terceiros;
    int ativo;
    qint64 entidade; // 0 = none
};

const Almoxarifado Almoxarifados[] = {
    {1, "Almoxarifado Central", 1, 0, 1, 0},           {2, "Almoxarifado de Manutenção", 1, 0, 1, 0},
    {3, "Almoxarifado Obra Campinas", 1, 0, 0, 0},     {4, "Depósito Armazéns Bom Jesus", 1, 1, 1, 2001},
    {5, "Depósito Terceiros Antigo", 1, 1, 0, 2001},   {10, "Almoxarifado Filial Nordeste", 2, 0, 1, 0},
    {11, "Almoxarifado Expedição Recife", 2, 0, 1, 0}, {12, "Almoxarifado Filial Desativado", 2, 0, 0, 0},
    {13, "Depósito Logística Recife", 2, 1, 1, 2002},  {20, "Almoxarifado Armazém São João", 3, 0, 1, 0},
};

// Linear search over the few warehouses; an unknown code gives 0, which clienteDe treats like
// company 3.
qint64 empresaDoAlmoxarifado(qint64 codigo)
{
    for (const Almoxarifado& a : Almoxarifados) {
        if (a.codigo == codigo)
            return a.empresa;
    }
    return 0;
}

// One shape for both customers and suppliers; entidade ties a party to a company or to a
// third-party warehouse.
struct Parte
{
    qint64 codigo;
    qint64 entidade;
    const char* nome;
    const char* documento;
};

const Parte Clientes[] = {
    {501, 1002, "Qorta Filial Nordeste Ltda.", "12.345.678/0002-71"},
    {502, 1003, "Armazém São João Comércio de Ferragens Ltda.", "98.765.432/0001-10"},
    {503, 2001, "Armazéns Gerais Bom Jesus Ltda.", "45.111.222/0001-33"},
    {504, 2002, "Logística Recife Armazenagem S.A.", "33.444.555/0001-66"},
    {505, 1001, "Qorta Indústria e Comércio de Materiais Ltda.", "12.345.678/0001-90"},
};

const Parte Fornecedores[] = {
    {801, 1002, "Qorta Filial Nordeste Ltda.", "12.345.678/0002-71"},
    {802, 1003, "Armazém São João Comércio de Ferragens Ltda.", "98.765.432/0001-10"},
    {803, 2001, "Armazéns Gerais Bom Jesus Ltda.", "45.111.222/0001-33"},
    {804, 2002, "Logística Recife Armazenagem S.A.", "33.444.555/0001-66"},
    {805, 1001, "Qorta Indústria e Comércio de Materiais Ltda.", "12.345.678/0001-90"},
    {810, 3001, "Distribuidora Paulista de Ferragens Ltda.", "61.222.333/0001-44"},
    {811, 3002, "Comercial Elétrica Santos & Filhos Ltda.", "07.888.999/0001-55"},
    {812, 3003, "Química Industrial d'Oeste S.A.", "22.777.666/0001-88"},
};

// Customer code of a warehouse's receiving party: its third party, or its company.
qint64 clienteDe(qint64 almoxarifado)
{
    // Third-party warehouses deliver to their own party: 4 and 5 share entity 2001 (customer 503),
    // 13 has 2002 (customer 504).
    switch (almoxarifado) {
    case 4:
    case 5:
        return 503;
    case 13:
        return 504;
    default:
        break;
    }
    // Otherwise the receiver is the warehouse's company as a customer; company 3 and unknown
    // warehouses fall to the default.
    switch (empresaDoAlmoxarifado(almoxarifado)) {
    case 1:
        return 505;
    case 2:
        return 501;
    default:
        return 502;
    }
}

// Code and description for UNIDADE_MEDIDA; every unit used by a material, a packaging or an
// equivalent unit is in this list.
const char* const Unidades[][2] = {
    {"UN", "Unidade"}, {"CX", "Caixa"}, {"CT", "Cartela"}, {"KG", "Quilograma"}, {"PC", "Peça"},
    {"LT", "Litro"},   {"MT", "Metro"}, {"PR", "Par"},     {"RL", "Rolo"},       {"GL", "Galão"},
    {"SC", "Saco"},    {"FD", "Fardo"}, {"DZ", "Dúzia"},
};

// Brand codes are positions from 1, the range the ordinary materials reach with 1 + codigo % 6.
const char* const Marcas[] = {"Qorta", "Tramontina", "Vonder", "3M", "Pirelli", "Tigre"};
// Family codes 1 to 5 by position; escreveCatalogo writes every group of Grupos under each family.
const char* const Familias[] = {"Ferragens", "Elétrica", "Proteção Individual", "Limpeza e Conservação",
                                "Pintura"};
const char* const Grupos[] = {"Linha Leve", "Linha Pesada", "Reposição"};

struct Tamanho
{
    qint64 id;
    const char* sigla;
    const char* descricao;
};

// Ids run 1 to 9 in order: escreveCatalogo also writes the id as ORDEM, and size products look a
// size up as Tamanhos[id - 1].
const Tamanho Tamanhos[] = {
    {1, "P", "Pequeno"},       {2, "M", "Médio"},      {3, "G", "Grande"},
    {4, "GG", "Extra grande"}, {5, "38", "Número 38"}, {6, "39", "Número 39"},
    {7, "40", "Número 40"},    {8, "41", "Número 41"}, {9, "42", "Número 42"},
};

struct Material
{
    qint64 codigo = 0;
    QString nome;
    QByteArray unidade;
    QByteArray tipo = "M";
    int aplicacaoDireta = 0;
    qint64 marca = 1;
    qint64 familia = 1;
    qint64 grupo = 1;
    bool conta = true;
    // A QVariant so that an empty one can leave the product's tax group NULL.
    QVariant grupoIcms = 1;
    bool produtoProprio = true;                    // a sales product in the material's own unit
    QList<QPair<QByteArray, double>> equivalentes; // unit, factor
    QList<QPair<QByteArray, double>> embalagens;   // further sales products: unit, quantity per box
    QList<qint64> tamanhos;                        // sizes sold as products of TIPO 'T'
    // False writes no stock movements, so the material's average cost, and the unit value of its
    // transfer items, is 0.
    bool comMovimento = true;

    // Own-unit quantity in one u: 1 for the own unit, then a packaging's quantity, then an
    // equivalent's factor; for material 1, fator("CX") is 100. An unknown unit gives 0, which
    // makes an item's quantity 0.
    double fator(const QByteArray& u) const
    {
        if (u == unidade)
            return 1.0;
        for (const auto& e : embalagens) {
            if (e.first == u)
                return e.second;
        }
        for (const auto& e : equivalentes) {
            if (e.first == u)
                return e.second;
        }
        return 0.0;
    }
};

// Name stem and own unit of the ordinary materials, chosen in turn by code.
const char* const Tipos[][2] = {
    {"Abraçadeira de Nylon", "UN"},
    {"Arruela Lisa", "UN"},
    {"Porca Sextavada", "UN"},
    {"Rebite de Alumínio", "UN"},
    {"Cabo Flexível", "MT"},
    {"Eletroduto Corrugado", "MT"},
    {"Lixa d'Água", "PC"},
    {"Pincel Chato", "PC"},
    {"Rolo de Lã", "PC"},
    {"Silicone Incolor", "PC"},
    {"Cola Epóxi", "PC"},
    {"Luva Vaqueta", "PR"},
    {"Óculos de Segurança", "UN"},
    {"Protetor Auricular", "PR"},
    {"Máscara PFF2", "UN"},
    {"Lâmpada LED", "UN"},
    {"Disjuntor Bipolar", "UN"},
    {"Tomada 2P+T", "UN"},
    {"Fusível NH", "UN"},
    {"Correia em V", "PC"},
    {"Rolamento Rígido", "PC"},
    {"Mangueira de Ar", "MT"},
    {"Engate Rápido", "PC"},
    {"Filtro de Óleo", "PC"},
    {"Desengraxante Industrial", "LT"},
    {"Solda em Fio", "KG"},
    {"Fita Crepe", "RL"},
};

const char* const Medidas[] = {"3mm", "5mm", "8mm", "10mm", "12mm", "16mm", "20mm", "25mm"};

// Codes follow list position from 1, so material n sits at index n - 1, which the rest of this
// code relies on.
QList<Material> materiais(int total)
{
    QList<Material> lista;
    // The reference returned points into the list and holds only until the next append, so each
    // hand-built material is finished before the next novo.
    auto novo = [&lista](const char* nome, const char* unidade) -> Material& {
        Material m;
        m.codigo = lista.size() + 1;
        m.nome = QString::fromUtf8(nome);
        m.unidade = unidade;
        lista.append(m);
        return lista.last();
    };

    Material& parafuso = novo("Parafuso Sextavado Zincado 1/4 x 2\"", "UN");
    parafuso.equivalentes = {{"CX", 100}, {"CT", 12}};
    Material& luva = novo("Luva de Proteção Nitrílica", "PR");
    luva.familia = 3;
    luva.embalagens = {{"CX", 12}};
    Material& fita = novo("Fita Isolante 19mm x 20m", "RL");
    fita.familia = 2;
    fita.grupoIcms = QVariant();
    fita.equivalentes = {{"CX", 10}};
    Material& cimento = novo("Cimento Portland CP-II 50kg", "SC");
    cimento.grupo = 2;
    cimento.grupoIcms = 2;
    cimento.equivalentes = {{"KG", 0.02}};
    Material& oleo = novo("Óleo Lubrificante 20W50 1L", "LT");
    oleo.familia = 4;
    oleo.grupoIcms = 2;
    oleo.equivalentes = {{"CX", 24}};
    Material& graxa = novo("Graxa de Lítio Multiuso", "KG");
    graxa.familia = 4;
    Material& disco = novo("Disco de Corte para Aço 7\"", "PC");
    disco.marca = 2;
    Material& broca = novo("Broca de Aço Rápido 8mm", "PC");
    broca.marca = 3;
    Material& tinta = novo("Tinta Acrílica Branca Fosca 18L", "GL");
    tinta.familia = 5;
    tinta.aplicacaoDireta = 1;
    tinta.comMovimento = false;
    Material& camiseta = novo("Camiseta Uniforme Qorta", "UN");
    camiseta.tipo = "P";
    camiseta.familia = 3;
    camiseta.produtoProprio = false;
    camiseta.tamanhos = {1, 2, 3, 4};
    Material& bota = novo("Bota de Segurança em Couro", "PR");
    bota.familia = 3;
    bota.grupo = 2;
    bota.produtoProprio = false;
    bota.tamanhos = {5, 6, 7, 8, 9};
    Material& estopa = novo("Estopa Branca para Limpeza", "KG");
    estopa.familia = 4;
    estopa.conta = false;

    const int tipos = int(std::size(Tipos));
    const int medidas = int(std::size(Medidas));
    // n counts ordinary materials from 0: the stem cycles fastest, then the measure. Past the 216
    // combinations the name gets a model number, e.g. n = 216 gives " - Modelo 2".
    for (qint64 codigo = MateriaisEspeciais + 1; codigo <= total; ++codigo) {
        const int n = int(codigo - MateriaisEspeciais - 1);
        QString nome = QStringLiteral("%1 %2").arg(QString::fromUtf8(Tipos[n % tipos][0]),
                                                   QString::fromLatin1(Medidas[(n / tipos) % medidas]));
        if (n >= tipos * medidas)
            nome += QStringLiteral(" - Modelo %1").arg(n / (tipos * medidas) + 1);
        Material& m = novo("", Tipos[n % tipos][1]);
        m.nome = nome;
        // Brand, family, group and tax group cycle with the code, so ordinary materials cover
        // every value of each.
        m.marca = 1 + codigo % 6;
        m.familia = 1 + codigo % 5;
        m.grupo = 1 + codigo % 3;
        m.grupoIcms = qint64(1 + codigo % 3);
        // Codes divisible by 3 get a CX equivalent picked by codigo % 4 (code 15: 15 % 4 = 3,
        // factor 50). Codes with remainder 1 get an FD packaging, 6 when even and 20 when odd
        // (code 13: 20). Codes with remainder 2 get neither.
        if (codigo % 3 == 0)
            m.equivalentes = {{"CX", double(QList<int>{10, 12, 24, 50}.at(int(codigo % 4)))}};
        else if (codigo % 3 == 1)
            m.embalagens = {{"FD", codigo % 2 == 0 ? 6.0 : 20.0}};
    }
    return lista;
}

// Stock movements: two entries (and one exit) per material and company, all of them in 2021,
// before every transfer. Material 1 has a further entry after the newest transfer.
struct Movimento
{
    qint64 empresa;
    qint64 almoxarifado;
    QDate data;
    // 'E' for an entry, 'S' for an exit; custoMedio counts only entries.
    char tipo;
    double quantidade;
    double valor;
};

QList<Movimento> movimentos(const Material& m)
{
    QList<Movimento> lista;
    if (!m.comMovimento)
        return lista;
    // Hand-written so that material 1's average cost changes: up to DataBase, (50 + 210) / (100 +
    // 300) = 0.65; with the later entry, 365 / 500 = 0.73.
    if (m.codigo == 1) {
        lista.append({1, 1, QDate(2021, 3, 10), 'E', 100, 50.00});
        lista.append({1, 1, QDate(2021, 9, 20), 'E', 300, 210.00});
        lista.append({1, 1, QDate(2022, 1, 10), 'S', 50, 32.50});
        lista.append({1, 1, QDate(2024, 7, 15), 'E', 100, 105.00});
        lista.append({2, 10, QDate(2021, 4, 5), 'E', 200, 110.00});
        lista.append({3, 20, QDate(2021, 5, 6), 'E', 100, 60.00});
        return lista;
    }
    // Base unit cost derived from the code: for code 13, 13 * 53 = 689, giving 0.5 + 68.9 = 69.4.
    const double base = 0.5 + double((m.codigo * 53) % 997) / 10.0;
    const struct
    {
        qint64 empresa;
        qint64 almoxarifado;
        double fator;
    } empresas[] = {{1, 1, 1.0}, {2, 10, 1.05}, {3, 20, 0.97}};
    for (const auto& e : empresas) {
        // For code 13: q1 = 100 + 481 % 400 = 181, q2 = 50 + 143 % 150 = 193, and the exit is 30 +
        // 13 = 43 units.
        const double q1 = double(100 + (m.codigo * 37) % 400);
        const double u1 = arredonda(base * e.fator, 4);
        const double q2 = double(50 + (m.codigo * 11) % 150);
        const double u2 = arredonda(base * e.fator * 1.1, 4);
        const double v1 = arredonda(q1 * u1, 2);
        const double v2 = arredonda(q2 * u2, 2);
        const double saida = double(30 + m.codigo % 20);
        lista.append(
            {e.empresa, e.almoxarifado, QDate(2021, 1, 4).addDays(m.codigo % 60 + e.empresa), 'E', q1, v1});
        lista.append({e.empresa, e.almoxarifado, QDate(2021, 7, 1).addDays(m.codigo % 90), 'E', q2, v2});
        // The exit is valued at the entries' average unit value, (v1 + v2) / (q1 + q2), rounded to
        // cents.
        lista.append({e.empresa, e.almoxarifado, QDate(2021, 11, 3).addDays(m.codigo % 20), 'S', saida,
                      arredonda(saida * (v1 + v2) / (q1 + q2), 2)});
    }
    return lista;
}

// The average unit cost of the entries up to the newest transfer, as qorta_mat.custo_medio
// computes it for every transfer date of the demo.
double custoMedio(const QList<Movimento>& lista, qint64 empresa)
{
    // Sums value and quantity over the company's entries dated up to DataBase; exits and later
    // entries are ignored.
    double valor = 0;
    double quantidade = 0;
    for (const Movimento& mv : lista) {
        if (mv.empresa == empresa && mv.tipo == 'E' && mv.data <= DataBase) {
            valor += mv.valor;
            quantidade += mv.quantidade;
        }
    }
    // With no entries, as for material 9 or a company without movements, the cost is 0 rather than
    // a division by zero.
    return quantidade > 0 ? arredonda(valor / quantidade, 6) : 0.0;
}

QByteArray logotipo()
{
    // A plain drawn logo: the demo needs a Windows bitmap, not artwork.
    QImage imagem(96, 48, QImage::Format_RGB32);
    // A navy square with a white hole on the left and an orange bar on the right, on a white
    // ground.
    for (int y = 0; y < imagem.height(); ++y) {
        for (int x = 0; x < imagem.width(); ++x) {
            QRgb cor = qRgb(255, 255, 255);
            if (x >= 6 && x < 42 && y >= 6 && y < 42)
                cor = qRgb(0, 0, 128);
            if (x >= 16 && x < 32 && y >= 16 && y < 32)
                cor = qRgb(255, 255, 255);
            if (x >= 48 && x < 90 && y >= 20 && y < 28)
                cor = qRgb(230, 120, 20);
            imagem.setPixel(x, y, cor);
        }
    }
    QByteArray bmp;
    QBuffer buffer(&bmp);
    // The image is encoded as BMP into the in-memory byte array.
    buffer.open(QIODevice::WriteOnly);
    imagem.save(&buffer, "BMP");
    return bmp;
}

// Built once per seed and shared by the catalogue writer and the transfers, so item unit values
// equal the costs from the stock movements.
struct Catalogo
{
    QList<Material> materiais;
    QList<QList<Movimento>> movimentos; // by material index
    // Average cost by material index, for companies 1, 2 and 3.
    QList<std::array<double, 4>> custos;
};

Catalogo montaCatalogo(int totalMateriais)
{
    Catalogo c;
    c.materiais = materiais(totalMateriais);
    for (const Material& m : std::as_const(c.materiais)) {
        c.movimentos.append(movimentos(m));
        const QList<Movimento>& mv = c.movimentos.last();
        c.custos.append({0.0, custoMedio(mv, 1), custoMedio(mv, 2), custoMedio(mv, 3)});
    }
    return c;
}

// Writes the reference tables into the attached schemas by qualified names, then the users and
// roles from the seed. comLink decides whether company 2 names the link. The same catalogue
// written by both seeds gives equal rows in the main and the linked database.
void escreveCatalogo(sqlite3* db, const Catalogo& catalogo, bool comLink, const DemoSeed& seed)
{
    {
        // Each brace block finalizes its statements once its tables are done.
        Insert empresa(
            db, "INSERT INTO QORTA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, CNPJ, CIDADE,"
                " UF, ID_ENTIDADE, DBLINK, LOGOTIPO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const Empresa& e : Empresas) {
            empresa.i(e.codigo).t(e.razaoSocial).t(e.fantasia).t(e.cnpj).t(e.cidade).t(e.uf).i(e.entidade);
            // Only company 2 names the link, and only when a linked database exists; company 3
            // always has NULL, and only company 1 gets a logo.
            if (e.codigo == 2 && comLink)
                empresa.t(DemoSeeder::LinkName);
            else
                empresa.null();
            if (e.codigo == 1)
                empresa.v(logotipo());
            else
                empresa.null();
            empresa.run();
        }
    }
    execute(db,
            QStringLiteral("INSERT INTO QORTA_FIS.GRUPO_ICMS (CODIGO_GRUPO_ICMS, DESCRICAO, ALIQUOTA) VALUES "
                           "(1, 'Tributado integralmente', 18), (2, 'Com redução de base de cálculo', 12), "
                           "(3, 'Substituição tributária', 0)"));
    // Company 3 has no transfer account; company 2 has online accounting off.
    execute(db,
            QStringLiteral("INSERT INTO QORTA_FIS.CONFIG_CONTABIL (CODIGO_EMPRESA, CONTABILIZACAO_ONLINE, "
                           "CONTA_TRANSFERENCIA) VALUES (1, 1, '1.1.3.01.0001'), (2, 0, '1.1.3.01.0001'), "
                           "(3, 1, NULL)"));
    {
        Insert cliente(db, "INSERT INTO QORTA_FIN.CLIENTE (CODIGO_CLIENTE, ID_ENTIDADE, NOME, CNPJ_CPF) "
                           "VALUES (?, ?, ?, ?)");
        for (const Parte& p : Clientes)
            cliente.i(p.codigo).i(p.entidade).t(p.nome).t(p.documento).run();
        Insert fornecedor(db,
                          "INSERT INTO QORTA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, ID_ENTIDADE, NOME, CNPJ_CPF) "
                          "VALUES (?, ?, ?, ?)");
        for (const Parte& p : Fornecedores)
            fornecedor.i(p.codigo).i(p.entidade).t(p.nome).t(p.documento).run();
    }
    // The usernames match the built-in seed users; employee 5 has no database user, and the
    // inactive employee 6 is the user the seed locks.
    execute(
        db,
        QStringLiteral(
            "INSERT INTO QORTA_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, CODIGO_EMPRESA, CARGO, "
            "PERMITE_CLIENTE_DEV_ROMANEIO, ATIVO) VALUES "
            "(1, 'Ana Paula Conceição', 'ALMOX', 1, 'Almoxarife', 1, 1), "
            "(2, 'João Batista Araújo', 'SUPERVISOR', 1, 'Supervisor de Almoxarifado', 0, 1), "
            "(3, 'Márcia Gonçalves', 'CONSULTA', 1, 'Assistente Administrativa', 0, 1), "
            "(4, 'Roberto Nóbrega', 'OPERADOR', 1, 'Auxiliar de Almoxarifado', 0, 1), "
            "(5, 'Luís Fernando Sá', NULL, 2, 'Conferente', 1, 1), "
            "(6, 'Cláudio Antônio Brandão', 'BLOQUEADO', 1, 'Ex-almoxarife', 0, 0)"));
    execute(db, QStringLiteral("INSERT INTO QORTA.CONFIG_QORTA (COMPRA_GRADE, UTILIZA_QUANTIDADE_ETIQUETA, "
                               "CODIGO_EMPRESA_MATRIZ) VALUES (0, 1, 1)"));
    // OPERADOR leaves insert and update NULL and only refuses deletes.
    execute(db,
            QStringLiteral("INSERT INTO QORTA.USUARIO_PERMISSAO (USERNAME, NO_INSERT, NO_UPDATE, NO_DELETE) "
                           "VALUES ('ALMOX', 0, 0, 0), ('CONSULTA', 1, 1, 1), ('OPERADOR', NULL, NULL, 1)"));

    {
        Insert unidade(
            db, "INSERT INTO QORTA_MAT.UNIDADE_MEDIDA (CODIGO_UNIDADE_MEDIDA, DESCRICAO) VALUES (?, ?)");
        for (const auto& u : Unidades)
            unidade.t(u[0]).t(u[1]).run();
        Insert marca(db, "INSERT INTO QORTA_MAT.MARCA (CODIGO_MARCA, DESCRICAO) VALUES (?, ?)");
        for (int i = 0; i < int(std::size(Marcas)); ++i)
            marca.i(i + 1).t(Marcas[i]).run();
        Insert familia(db, "INSERT INTO QORTA_MAT.FAMILIA (CODIGO_FAMILIA, NOME) VALUES (?, ?)");
        Insert grupo(db, "INSERT INTO QORTA_MAT.GRUPO (CODIGO_FAMILIA, CODIGO_GRUPO, NOME) VALUES (?, ?, ?)");
        for (int f = 0; f < int(std::size(Familias)); ++f) {
            familia.i(f + 1).t(Familias[f]).run();
            // Group codes 1 to 3 repeat under every family, so a group is keyed by family and
            // group code.
            for (int g = 0; g < int(std::size(Grupos)); ++g)
                grupo.i(f + 1)
                    .i(g + 1)
                    .t(QStringLiteral("%1 - %2").arg(QString::fromUtf8(Familias[f]),
                                                     QString::fromUtf8(Grupos[g])))
                    .run();
        }
        Insert tamanho(
            db, "INSERT INTO QORTA_VEN.TAMANHO (ID_TAMANHO, SIGLA, DESCRICAO, ORDEM) VALUES (?, ?, ?, ?)");
        for (const Tamanho& t : Tamanhos)
            tamanho.i(t.id).t(t.sigla).t(t.descricao).i(t.id).run();
    }

    {
        Insert almoxarifado(db,
                            "INSERT INTO QORTA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA, "
                            "TERCEIROS, ATIVO, ID_ENTIDADE) VALUES (?, ?, ?, ?, ?, ?)");
        for (const Almoxarifado& a : Almoxarifados) {
            almoxarifado.i(a.codigo).t(a.nome).i(a.empresa).i(a.terceiros).i(a.ativo);
            if (a.entidade)
                almoxarifado.i(a.entidade);
            else
                almoxarifado.null();
            almoxarifado.run();
        }
    }

    // The per-material statements stay prepared for the whole loop and are reused row after row.
    Insert material(db, "INSERT INTO QORTA_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, "
                        "TIPO_MATERIAL, APLICACAO_DIRETA, CODIGO_MARCA, CODIGO_FAMILIA, CODIGO_GRUPO, "
                        "CONTA_CONTABIL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Insert equivalente(db,
                       "INSERT INTO QORTA_MAT.UNIDADE_EQUIVALENTE (CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, "
                       "FATOR_CONVERSAO) VALUES (?, ?, ?)");
    Insert produto(db,
                   "INSERT INTO QORTA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, CODIGO_MATERIAL, "
                   "DESCRICAO, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_CAIXA, TIPO, ID_TAMANHO, CODIGO_GRUPO_ICMS) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Insert estoque(db, "INSERT INTO QORTA_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO, SALDO, "
                       "ESTOQUE_MINIMO, ESTOQUE_MAXIMO, LOCALIZACAO) VALUES (?, ?, ?, ?, 20, 200, ?)");
    Insert movimento(db,
                     "INSERT INTO QORTA_MAT.MOVIMENTO_ESTOQUE (ID_MOVIMENTO, CODIGO_EMPRESA, "
                     "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, DATA, TIPO, QUANTIDADE, VALOR_TOTAL, HISTORICO) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Product sequences and movement ids run on across all materials; grades recomputes the
    // product sequence by walking the materials in this same order.
    qint64 sequencialProduto = 0;
    qint64 idMovimento = 0;
    for (int index = 0; index < catalogo.materiais.size(); ++index) {
        const Material& m = catalogo.materiais.at(index);
        material.i(m.codigo)
            .t(m.nome)
            .t(m.unidade)
            .t(m.tipo)
            .i(m.aplicacaoDireta)
            .i(m.marca)
            .i(m.familia)
            .i(m.grupo);
        // Account code from the material code, e.g. material 7 gives 1.1.3.02.0007; material 12 is
        // written without one.
        if (m.conta)
            material.t(QStringLiteral("1.1.3.02.%1").arg(m.codigo, 4, 10, QLatin1Char('0')));
        else
            material.null();
        material.run();
        for (const auto& e : m.equivalentes)
            equivalente.i(m.codigo).t(e.first).d(e.second).run();

        // Product code of a material and a suffix, e.g. material 2 with CX gives 000002-CX.
        auto codigoProduto = [&m](const QByteArray& sufixo) {
            return QStringLiteral("%1-%2")
                .arg(m.codigo, 6, 10, QLatin1Char('0'))
                .arg(QString::fromUtf8(sufixo));
        };
        // The product in the material's own unit: TIPO 'N', one unit per box, no size.
        if (m.produtoProprio)
            produto.i(++sequencialProduto)
                .t(codigoProduto(m.unidade))
                .i(m.codigo)
                .t(m.nome)
                .t(m.unidade)
                .d(1)
                .t("N")
                .null()
                .v(m.grupoIcms)
                .run();
        // One TIPO 'N' product per packaging, with the packaging's quantity per box, e.g. material
        // 2's box of 12.
        for (const auto& e : m.embalagens)
            produto.i(++sequencialProduto)
                .t(codigoProduto(e.first))
                .i(m.codigo)
                .t(QStringLiteral("%1 (%2 com %3)").arg(m.nome, QString::fromUtf8(e.first)).arg(e.second))
                .t(e.first)
                .d(e.second)
                .t("N")
                .null()
                .v(m.grupoIcms)
                .run();
        // One TIPO 'T' product per size, in the material's own unit; Tamanhos[id - 1] relies on
        // the ids being positions.
        for (qint64 id : m.tamanhos) {
            const Tamanho& t = Tamanhos[id - 1];
            produto.i(++sequencialProduto)
                .t(codigoProduto(t.sigla))
                .i(m.codigo)
                .t(QStringLiteral("%1 %2").arg(m.nome, QString::fromLatin1(t.sigla)))
                .t(m.unidade)
                .d(1)
                .t("T")
                .i(id)
                .v(m.grupoIcms)
                .run();
        }

        // Every material gets a stock row in every warehouse, active or not.
        for (const Almoxarifado& a : Almoxarifados) {
            // Material 6 is not registered in company 2's warehouses.
            if (m.codigo == 6 && a.empresa == 2)
                continue;
            // Material 5 is only inactive in warehouse 1.
            const int ativo = (m.codigo == 5 && a.codigo == 1) ? 0 : 1;
            // Company 2's balances are multiples of 5 up to 35 (material 1 in warehouse 10: (7 +
            // 10) % 8 = 1, giving 5); elsewhere 100 to 299 (material 1 in warehouse 1: 100 + 20 =
            // 120).
            const double saldo = a.empresa == 2 ? double(((m.codigo * 7 + a.codigo) % 8) * 5)
                                                : double(100 + (m.codigo * 13 + a.codigo * 7) % 200);
            // Location from material and warehouse, e.g. material 1 in warehouse 1 gives R02-P01.
            estoque.i(a.codigo)
                .i(m.codigo)
                .i(ativo)
                .d(saldo)
                .t(QStringLiteral("R%1-P%2")
                       .arg(m.codigo % 20 + 1, 2, 10, QLatin1Char('0'))
                       .arg(a.codigo, 2, 10, QLatin1Char('0')))
                .run();
        }

        // Movement ids run on across materials and companies, in the order movimentos lists them.
        for (const Movimento& mv : catalogo.movimentos.at(index))
            movimento.i(++idMovimento)
                .i(mv.empresa)
                .i(mv.almoxarifado)
                .i(m.codigo)
                .t(texto(mv.data))
                .t(QByteArray(1, mv.tipo))
                .d(mv.quantidade)
                .d(mv.valor)
                .t(mv.tipo == 'E' ? "Entrada por compra" : "Saída para consumo")
                .run();
    }

    // Material 7's latest event is a block, material 8's a release, which makes 7 blocked and 8
    // released.
    execute(
        db,
        QStringLiteral(
            "INSERT INTO QORTA_MAT.HISTORICO_BLOQUEIO_MATERIAL (ID_HISTORICO, CODIGO_MATERIAL, DATA, TIPO, "
            "USUARIO, MOTIVO) VALUES "
            "(1, 7, '2023-01-10 00:00:00', 'D', 'SUPERVISOR', 'Liberado após inspeção'), "
            "(2, 7, '2024-03-01 00:00:00', 'B', 'SUPERVISOR', 'Lote com defeito de fabricação'), "
            "(3, 8, '2023-05-02 00:00:00', 'B', 'SUPERVISOR', 'Aguardando laudo técnico'), "
            "(4, 8, '2023-06-15 00:00:00', 'D', 'SUPERVISOR', 'Laudo aprovado')"));

    // Passwords go through Credentials; the locked users are upper-cased again so a name given in
    // any case matches.
    for (const auto& [usuario, senha] : seed.users)
        Credentials::setUserPassword(db, usuario, senha);
    for (const QString& usuario : seed.lockedUsers)
        execute(db, QStringLiteral("UPDATE main.USERS SET LOCKED = 1 WHERE USERNAME = ?1"),
                {usuario.toUpper()});
    for (const auto& [papel, senha] : seed.roles)
        Credentials::setRolePassword(db, papel, senha);
}

// --- transfers -----------------------------------------------------------------------------

struct ItemDemo
{
    qint64 material;
    // The quantity as typed, in unidade; itens converts it to the material's own unit.
    double digitada;
    // An empty string stands for the material's own unit, resolved in cenario.
    const char* unidade;
};

struct Cenario
{
    qint64 origem;
    qint64 destino;
    // Transfer status code: 'P', 'E', 'C' or 'R'.
    char situacao;
    // Otherwise the output invoice's status: 'G', 'I', 'C' or 'R'.
    char nota; // 0 = no output invoice
    // Asks for a receipt in the linked database; transferencia writes one only when the
    // destination belongs to company 2 and a link exists.
    bool recebida;
    QList<ItemDemo> itens;
};

// Transfer n of the demo is Cenarios[n - 1].
const QList<Cenario>& cenarios()
{
    // A scenario's day is cenarios().size() - id days before DataBase, so scenario 18 falls on
    // DataBase itself and scenario 1 seventeen days earlier.
    static const QList<Cenario> lista = {
        {1, 2, 'P', 0, false, {{1, 10, "UN"}, {2, 2, "CX"}}},               // same company
        {1, 10, 'P', 0, false, {{1, 2, "CX"}, {2, 5, "PR"}, {4, 3, "SC"}}}, // ready to be invoiced
        {1, 10, 'P', 'G', false, {{1, 50, "UN"}, {8, 4, "PC"}}},            // invoice generated
        {1, 10, 'E', 'I', true, {{2, 10, "PR"}, {4, 100, "KG"}}},           // printed and received
        {1, 11, 'E', 'I', false, {{1, 1, "CX"}}},                           // printed, not yet received
        {1, 10, 'C', 'C', false, {{1, 20, "UN"}}},                          // invoice cancelled
        {1, 10, 'R', 'R', false, {{2, 1, "CX"}}},                           // invoice denied
        {1, 4, 'P', 0, false, {{1, 3, "CT"}}},                              // to a third party
        {1, 4, 'P', 'G', false, {{4, 2, "SC"}}},                            // to a third party, invoiced
        {1, 20, 'P', 0, false, {{1, 5, "UN"}}},                             // company without link
        {1, 10, 'P', 0, false, {}},                                         // without items
        {1, 10, 'P', 0, false, {{3, 2, "CX"}, {1, 5, "UN"}}},               // material without tax group
        {1, 10, 'P', 0, false, {{12, 8, "KG"}}},                            // rejected by the accounting
        {1, 2, 'C', 0, false, {{8, 1, "PC"}}},                              // cancelled, same company
        {1, 2, 'E', 0, false, {{1, 100, "UN"}, {2, 4, "PR"}}},              // carried out, same company
        {20, 1, 'P', 0, false, {{1, 10, "UN"}}},                            // from company 3
        {1, 10, 'E', 'I', true, {{10, 5, "UN"}}}, // a product in sizes, generated into the receipt
        {2, 13, 'P', 0, false, {{13, 5, ""}}},    // to company 2's third party
    };
    return lista;
}

// Dates as stored text, by days before the newest transfer, at the times the demo uses.
class Datas final
{
public:
    explicit Datas(int dias)
    {
        // Three days beyond the span asked for are kept; each day's text is built once, so rows
        // can bind it with Insert::s without a copy.
        for (int d = 0; d <= dias + 3; ++d) {
            const QDate dia = DataBase.addDays(-d);
            m_dia.append(texto(dia));
            m_alteracao.append(texto(dia, QTime(8, 30)));
            m_saida.append(texto(dia, QTime(14, 30)));
            // A receipt enters two days after the transfer's day.
            m_entrada.append(texto(dia.addDays(2), QTime(9, 15)));
        }
    }
    // atras counts days before DataBase, from 0 to dias + 3.
    const QByteArray& dia(int atras) const { return m_dia.at(atras); }
    const QByteArray& alteracao(int atras) const { return m_alteracao.at(atras); }
    const QByteArray& saida(int atras) const { return m_saida.at(atras); }
    const QByteArray& entrada(int atras) const { return m_entrada.at(atras); }

private:
    QList<QByteArray> m_dia, m_alteracao, m_saida, m_entrada;
};

// Writes every transfer with its items, output invoice, receipt and size rows. Its counters number
// those rows in write order, starting after any key the scenarios use, and ajustaSequencias later
// moves the sequences past them.
class Transferencias final
{
public:
    // m_datas covers the scenarios' days plus the history span, the farthest back comum ever goes.
    Transferencias(sqlite3* db, const Catalogo& catalogo, const DemoOptions& options, bool comRecebimento)
        : m_catalogo(catalogo), m_options(options), m_comRecebimento(comRecebimento),
          m_datas(int(cenarios().size()) + DiasDeHistorico),
          m_transferencia(db, "INSERT INTO QORTA_MAT.TRANSFERENCIA (ID_TRANSFERENCIA, CODIGO_ALMOXARIFADO, "
                              "CODIGO_ALMOXARIFADO_DESTINO, DATA, USUARIO_ALTERACAO, DATA_ALTERACAO, "
                              "SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_NOTA_ENTRADA, SITUACAO) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          m_item(db,
                 "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA (ID_ITEM_TRANSFERENCIA, ID_TRANSFERENCIA, "
                 "CODIGO_MATERIAL, QUANTIDADE, CODIGO_UNIDADE_MEDIDA, QUANTIDADE_DIGITADA, "
                 "CODIGO_UNIDADE_DIGITADA, VALOR_UNITARIO, VALOR_TOTAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          m_nota(
              db,
              "INSERT INTO QORTA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, "
              "DATA_EMISSAO, DATA_SAIDA, SITUACAO, CODIGO_CLIENTE, ID_TRANSFERENCIA, QUANTIDADE_ITENS, "
              "VALOR_TOTAL, USUARIO) VALUES (?, ?, ?, '1', ?, ?, ?, ?, ?, ?, ?, ?)"),
          m_grade(db, "INSERT INTO QORTA_MAT.ITEM_TRANSFERENCIA_GRADE (ID_ITEM_TRANSFERENCIA_GRADE, "
                      "ID_ITEM_TRANSFERENCIA, SEQUENCIAL_PRODUTO, QUANTIDADE, QUANTIDADE_ETIQUETA) "
                      "VALUES (?, ?, ?, ?, ?)"),
          m_gradeEntrada(db,
                         "INSERT INTO QORTA_MAT.ITEM_ENTRADA_GRADE (ID_ITEM_ENTRADA_GRADE, "
                         "SEQUENCIAL_NOTA_ENTRADA, ID_ITEM_TRANSFERENCIA, SEQUENCIAL_PRODUTO, QUANTIDADE) "
                         "VALUES (?, ?, ?, ?, ?)")
    {
        // Prepared only with a link: receipts are written into the attached linked schema, always
        // for company 2 and supplier 801.
        if (m_comRecebimento)
            m_recebimento = std::make_unique<Insert>(
                db,
                "INSERT INTO LINK_QORTA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
                "NOTA_ENTRADA, SERIE, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, USUARIO, VALOR_TOTAL) "
                "VALUES (?, 2, ?, '1', 801, ?, ?, ?, ?)");
        // Own units by material index, read by unidadeDe for scenario items that give no unit.
        for (const Material& m : m_catalogo.materiais)
            m_unidade.append(m.unidade);
    }

    void escreve(qint64 quantas)
    {
        // With fewer transfers than scenarios only the first ones are written: 10 gives scenarios
        // 1 to 10; 1000 gives all 18 plus 982 ordinary ones.
        const qint64 especiais = qMin<qint64>(quantas, cenarios().size());
        for (qint64 id = 1; id <= especiais; ++id)
            cenario(id);
        const qint64 comuns = quantas - especiais;
        for (qint64 b = 0; b < comuns; ++b)
            comum(b, comuns);
    }

private:
    struct Linha
    {
        qint64 material;
        double digitada;
        QByteArray unidade;
    };

    // Static buffers, so Insert::s may bind them without a copy; any other character gives "P".
    static const QByteArray& codigo(char situacao)
    {
        static const QByteArray codigos[] = {"P", "E", "C", "R", "G", "I"};
        for (const QByteArray& c : codigos) {
            if (c.at(0) == situacao)
                return c;
        }
        return codigos[0];
    }

    double custo(qint64 material, qint64 empresa) const
    {
        // The material code indexes from 1, the company code straight into the array with its
        // unused slot 0.
        return m_catalogo.custos.at(int(material - 1)).at(std::size_t(empresa));
    }

    QByteArray unidadeDe(qint64 material) const { return m_unidade.at(int(material - 1)); }

    // Writes the items and returns the total value.
    double itens(qint64 id, qint64 empresaOrigem, const std::vector<Linha>& linhas)
    {
        double total = 0;
        for (const Linha& l : linhas) {
            const Material& m = m_catalogo.materiais.at(int(l.material - 1));
            // Rounded to five decimals: scenario 4's 100 KG of material 4 at factor 0.02 give 2
            // SC, and scenario 2's 2 CX of material 1 give 200 UN.
            const double quantidade = arredonda(l.digitada * m.fator(l.unidade), 5);
            const double unitario = custo(l.material, empresaOrigem);
            // The item's value is left unrounded; only the invoice and receipt totals are rounded
            // to cents.
            const double valor = quantidade * unitario;
            total += valor;
            m_item.i(++m_idItem)
                .i(id)
                .i(l.material)
                .d(quantidade)
                .s(m.unidade)
                .d(l.digitada)
                .s(l.unidade)
                .d(unitario)
                .d(valor)
                .run();
        }
        return total;
    }

    // Returns the invoice's key.
    qint64 nota(qint64 id, qint64 empresa, char situacao, qint64 cliente, int atras, qint64 itens,
                double total, const QByteArray& usuario)
    {
        // Key and number advance together; the first invoice gets key 1 and number 1001.
        ++m_sequencialNota;
        ++m_numeroNota;
        m_nota.i(m_sequencialNota)
            .i(empresa)
            .i(m_numeroNota)
            .s(m_datas.dia(atras))
            .s(m_datas.saida(atras))
            .s(codigo(situacao))
            .i(cliente)
            .i(id)
            .i(itens)
            .d(arredonda(total, 2))
            .s(usuario)
            .run();
        return m_sequencialNota;
    }

    qint64 recebimento(int atras, double total, const QByteArray& usuario)
    {
        ++m_sequencialEntrada;
        // The receipt takes the number of the output invoice just written, so it must follow nota
        // for the same transfer.
        m_recebimento->i(m_sequencialEntrada)
            .i(m_numeroNota)
            .s(m_datas.dia(atras))
            .s(m_datas.entrada(atras))
            .s(usuario)
            .d(arredonda(total, 2))
            .run();
        return m_sequencialEntrada;
    }

    void transferencia(qint64 id, const Cenario& c, const std::vector<Linha>& linhas, int atras,
                       const QByteArray& usuario)
    {
        // Remembered before itens advances m_idItem, so grades can find scenario 17's single item.
        const qint64 primeiroItem = m_idItem + 1;
        // Items first: the invoice and receipt totals come from them.
        const double total = itens(id, empresaDoAlmoxarifado(c.origem), linhas);
        QVariant notaSaida;
        QVariant notaEntrada;
        if (c.nota) {
            notaSaida = nota(id, empresaDoAlmoxarifado(c.origem), c.nota, clienteDe(c.destino), atras,
                             qint64(linhas.size()), total, usuario);
            // A receipt needs a received transfer, a linked database, and a destination of company
            // 2, the company behind that link.
            if (c.recebida && m_comRecebimento && empresaDoAlmoxarifado(c.destino) == 2)
                notaEntrada = recebimento(atras, total, usuario);
        }
        m_transferencia.i(id)
            .i(c.origem)
            .i(c.destino)
            .s(m_datas.dia(atras))
            .s(usuario)
            .s(m_datas.alteracao(atras))
            .v(notaSaida)
            .v(notaEntrada)
            .s(codigo(c.situacao))
            .run();
        // Only scenario 17 carries size rows.
        if (id == 17)
            grades(primeiroItem, notaEntrada);
    }

    // The size rows of scenario 17's item of uniform shirts (a product sold in sizes, whose size
    // grid the item editor opens), generated into its receipt.
    void grades(qint64 item, const QVariant& notaEntrada)
    {
        // Index 9 holds material 10, the shirt sold in sizes.
        const Material& camiseta = m_catalogo.materiais.at(9);
        qint64 sequencialProduto = 0;
        for (const Material& m : m_catalogo.materiais) {
            if (m.codigo == camiseta.codigo)
                break;
            // Adds up the products written for the earlier materials in escreveCatalogo's order:
            // materials 1 to 9 each have an own-unit product and material 2 one box, 10 in all, so
            // the shirt's sizes P, M and G are products 11, 12 and 13.
            sequencialProduto += (m.produtoProprio ? 1 : 0) + m.embalagens.size() + m.tamanhos.size();
        }
        const double quantidades[] = {1, 2, 2, 0, 0};
        // Only the first three sizes get rows, with quantities 1, 2 and 2; the label quantity
        // equals the quantity.
        for (int i = 0; i < 3; ++i) {
            m_grade.i(++m_idGrade)
                .i(item)
                .i(sequencialProduto + 1 + i)
                .d(quantidades[i])
                .d(quantidades[i])
                .run();
            // The receipt's size rows exist only when a receipt was written.
            if (notaEntrada.isValid())
                m_gradeEntrada.i(++m_idGradeEntrada)
                    .v(notaEntrada)
                    .i(item)
                    .i(sequencialProduto + 1 + i)
                    .d(quantidades[i])
                    .run();
        }
    }

    void cenario(qint64 id)
    {
        const Cenario& c = cenarios().at(int(id - 1));
        std::vector<Linha> linhas;
        for (const ItemDemo& item : c.itens)
            linhas.push_back({item.material, item.digitada,
                              *item.unidade ? QByteArray(item.unidade) : unidadeDe(item.material)});
        const int atras = int(cenarios().size() - id);
        // Odd scenario ids are ALMOX's, even ones SUPERVISOR's.
        transferencia(id, c, linhas, atras, id % 2 ? m_almox : m_supervisor);
    }

    // Ordinary transfers: routes, statuses and invoices follow the transfer's position.
    void comum(qint64 b, qint64 comuns)
    {
        static const qint64 rotas[][2] = {{1, 10}, {1, 10}, {1, 2}, {2, 11}, {1, 4}};
        static const char situacoes[] = {'P', 'P', 'P', 'P', 'E', 'E', 'E', 'E', 'C', 'R'};
        const qint64 id = qint64(cenarios().size()) + 1 + b;
        Cenario c;
        // Routes cycle every five transfers; the third route stays within company 1 and so never
        // gets an invoice.
        c.origem = rotas[b % 5][0];
        c.destino = rotas[b % 5][1];
        // Five consecutive transfers share a status, and the statuses repeat every 50: b = 26
        // falls in block 5, status 'E'.
        c.situacao = situacoes[(b / 5) % 10];
        c.nota = 0;
        c.recebida = false;
        if (b % 5 != 2) {
            switch (c.situacao) {
            case 'P':
                // Pending transfers alternate every ten between no invoice and a generated one: b
                // = 13 (route 2 to 11, block 2, 'P') gets 'G'.
                c.nota = (b / 10) % 2 ? 'G' : 0;
                break;
            case 'E':
                c.nota = 'I';
                c.recebida = true;
                break;
            default:
                c.nota = c.situacao;
                break;
            }
        }
        // At least one more than itemsPerTransfer by totalMateriais, so a transfer's items are
        // distinct materials.
        const int comuns_ = int(m_catalogo.materiais.size()) - MateriaisEspeciais;
        m_linhas.clear();
        for (int k = 0; k < m_options.itemsPerTransfer; ++k) {
            // Consecutive transfers start three materials further on, wrapping within the ordinary
            // materials.
            const qint64 material = MateriaisEspeciais + 1 + (b * 3 + k) % comuns_;
            const Material& m = m_catalogo.materiais.at(int(material - 1));
            // The second item, when its material has an equivalent unit, is typed in that unit, 1
            // to 3 of it; all other items take 1 to 12 in the own unit.
            if (k == 1 && !m.equivalentes.isEmpty())
                m_linhas.push_back({material, double(1 + b % 3), m.equivalentes.first().first});
            else
                m_linhas.push_back({material, double(1 + (b + 3 * k) % 12), m.unidade});
        }
        // The first ordinary transfer is the oldest and the last lies just before the scenarios:
        // with 1000 ordinary transfers, b = 0 gives 18 + 729270 / 1000 = 747 days back and b = 999
        // gives 18.
        const int atras =
            int(cenarios().size()) + int(((comuns - 1 - b) * DiasDeHistorico) / qMax<qint64>(comuns, 1));
        transferencia(id, c, m_linhas, atras, b % 3 ? m_almox : m_supervisor);
    }

    const Catalogo& m_catalogo;
    const DemoOptions& m_options;
    bool m_comRecebimento;
    Datas m_datas;
    QList<QByteArray> m_unidade;
    Insert m_transferencia;
    Insert m_item;
    Insert m_nota;
    Insert m_grade;
    Insert m_gradeEntrada;
    std::unique_ptr<Insert> m_recebimento;
    // Reused for every ordinary transfer; its unit buffers must live until each item's run(), as
    // Insert::s binds them without a copy.
    std::vector<Linha> m_linhas;
    const QByteArray m_almox = "ALMOX";
    const QByteArray m_supervisor = "SUPERVISOR";
    qint64 m_idItem = 0;
    qint64 m_idGrade = 0;
    qint64 m_idGradeEntrada = 0;
    qint64 m_sequencialNota = 0;
    // Invoice numbers start above 1000, and receipts share them.
    qint64 m_numeroNota = 1000;
    qint64 m_sequencialEntrada = 0;
};

// Every sequence starts at the next thousand above the keys in use: NEXTVAL never meets a demo key.
void ajustaSequencias(const QString& folder)
{
    const struct
    {
        const char* sequencia;
        const char* tabela;
        const char* chave;
    } chaves[] = {
        {"QORTA_MAT.SQ_TRANSFERENCIA", "TRANSFERENCIA", "ID_TRANSFERENCIA"},
        {"QORTA_MAT.SQ_ITEM_TRANSFERENCIA", "ITEM_TRANSFERENCIA", "ID_ITEM_TRANSFERENCIA"},
        {"QORTA_MAT.SQ_ITEM_TRANSFERENCIA_GRADE", "ITEM_TRANSFERENCIA_GRADE", "ID_ITEM_TRANSFERENCIA_GRADE"},
        {"QORTA_MAT.SQ_NOTA_SAIDA", "NOTA_SAIDA", "SEQUENCIAL_NOTA_SAIDA"},
        {"QORTA_MAT.SQ_NOTA_ENTRADA", "NOTA_ENTRADA", "SEQUENCIAL_NOTA_ENTRADA"},
        {"QORTA_MAT.SQ_ITEM_ENTRADA_GRADE", "ITEM_ENTRADA_GRADE", "ID_ITEM_ENTRADA_GRADE"},
        {"QORTA_MAT.SQ_MOVIMENTO_ESTOQUE", "MOVIMENTO_ESTOQUE", "ID_MOVIMENTO"},
        {"QORTA_MAT.SQ_HISTORICO_BLOQUEIO_MATERIAL", "HISTORICO_BLOQUEIO_MATERIAL", "ID_HISTORICO"},
    };
    const QDir dir(folder);
    // sequences.db with qorta_mat.db attached, so one UPDATE reads each table's largest key.
    demofiles::Connection c(dir.absoluteFilePath(QStringLiteral("sequences.db")));
    c.run(QStringLiteral("PRAGMA synchronous = OFF"));
    execute(c.handle(), QStringLiteral("ATTACH DATABASE ?1 AS QORTA_MAT"),
            {dir.absoluteFilePath(QStringLiteral("qorta_mat.db"))});
    // Integer division rounds up to a thousand: largest key 1018 gives (2017 / 1000) * 1000 =
    // 2000; 1000 stays 1000, so NEXTVAL gives 1001; an empty table gives 0.
    for (const auto& k : chaves)
        execute(c.handle(),
                QStringLiteral("UPDATE SEQUENCES SET VALUE = "
                               "((COALESCE((SELECT MAX(%1) FROM QORTA_MAT.%2), 0) + 999) / 1000) * 1000 "
                               "WHERE NAME = ?1")
                    .arg(QLatin1String(k.chave), QLatin1String(k.tabela)),
                {QString::fromLatin1(k.sequencia)});
}

// A connection for seeding: the folder's system.db with its schemas attached, tuned for one big
// transaction (the journal in memory lasts for this connection only: the files go back to
// write-ahead logging when it ends).
class Semeadura final
{
public:
    explicit Semeadura(const QString& folder)
        : m_connection(QDir(folder).absoluteFilePath(QStringLiteral("system.db")))
    {
        // The schema files are attached under their schema names, so the qualified names in the
        // inserts reach them.
        demofiles::attachSchemas(m_connection.handle(), folder);
    }

    sqlite3* db() const { return m_connection.handle(); }

    void anexa(const QString& alias, const QString& file)
    {
        execute(db(), QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(alias), {file});
        m_anexos.append(alias);
    }

    void comeca()
    {
        m_esquemas = QStringList{QStringLiteral("main")} + DemoDatabase::schemaNames() + m_anexos;
        for (const QString& s : std::as_const(m_esquemas)) {
            // Nothing survives a failed seed anyway, so disk syncs are skipped and the journal is
            // kept in memory.
            m_connection.run(QStringLiteral("PRAGMA %1.synchronous = OFF").arg(s));
            m_connection.run(QStringLiteral("PRAGMA %1.journal_mode = MEMORY").arg(s));
        }
        // A negative cache size is in kibibytes: 256 MiB for the schema that receives the bulk of
        // the rows.
        m_connection.run(QStringLiteral("PRAGMA QORTA_MAT.cache_size = -262144"));
        // One transaction for the whole seed, closed by termina.
        m_connection.run(QStringLiteral("BEGIN"));
    }

    void termina()
    {
        m_connection.run(QStringLiteral("COMMIT"));
        // Statistics of the rows just written: without them the planner takes every table for
        // equally large and sorts a million transfers rather than walk ten warehouses by name.
        for (const QString& s : std::as_const(m_esquemas))
            m_connection.run(QStringLiteral("ANALYZE %1").arg(s));
        // Back to write-ahead logging, which createFile set for the files and the journal in
        // memory replaced for this connection.
        for (const QString& s : std::as_const(m_esquemas))
            m_connection.run(QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(s));
    }

    // The indexes and triggers of the big tables are built after their rows, which is far faster
    // than keeping them up to date row by row; the demo rows satisfy the triggers by construction.
    void suspende(const QString& esquema, const QStringList& tabelas)
    {
        // Saves each index and trigger of the given tables with its SQL, drops it, and keeps the
        // SQL for restaura.
        struct Objeto
        {
            QString tipo, nome, sql;
        };
        QList<Objeto> objetos;
        {
            Statement st(db(), QStringLiteral("SELECT type, name, sql FROM %1.sqlite_master "
                                              " WHERE type IN ('index', 'trigger') AND sql IS NOT NULL "
                                              "   AND tbl_name IN (SELECT value FROM json_each(?1)) "
                                              " ORDER BY type, name")
                                   .arg(esquema));
            // The table names become a JSON array for json_each, e.g.
            // ["TRANSFERENCIA","ITEM_TRANSFERENCIA"].
            st.bind(1, QStringLiteral("[\"%1\"]").arg(tabelas.join(QStringLiteral("\",\""))));
            while (st.next())
                objetos.append({st.value(0).toString(), st.value(1).toString(), st.value(2).toString()});
        }
        static const QRegularExpression criacao(
            QStringLiteral("^(CREATE\\s+(?:UNIQUE\\s+)?(?:INDEX|TRIGGER)\\s+)"),
            QRegularExpression::CaseInsensitiveOption);
        for (const Objeto& o : std::as_const(objetos)) {
            // Indexes come before triggers by the ORDER BY, so restaura rebuilds them in that
            // order.
            m_connection.run(QStringLiteral("DROP %1 %2.%3").arg(o.tipo.toUpper(), esquema, o.nome));
            QString sql = o.sql;
            // The stored SQL carries no schema name: "CREATE INDEX X ON ..." becomes "CREATE INDEX
            // QORTA_MAT.X ON ...", so the object returns to its own file.
            sql.replace(criacao, QStringLiteral("\\1%1.").arg(esquema));
            m_suspensos.append(sql);
        }
    }

    void restaura()
    {
        // Runs inside the open transaction, before termina commits.
        for (const QString& sql : std::as_const(m_suspensos))
            m_connection.run(sql);
        m_suspensos.clear();
    }

private:
    demofiles::Connection m_connection;
    QStringList m_anexos;
    QStringList m_esquemas;
    QStringList m_suspensos;
};

int totalMateriais(const DemoOptions& options)
{
    // Enough ordinary materials for a transfer's items to be distinct: with itemsPerTransfer 2 at
    // least 12 + 3 + 1 = 16 materials, whatever options.materials asks.
    return qMax(options.materials, MateriaisEspeciais + qMax(3, options.itemsPerTransfer) + 1);
}

} // namespace

DemoSeeder::DemoSeeder(const DemoOptions& options, DemoSeed seed)
    : m_options(options), m_seed(std::move(seed))
{
}

// Only the catalogue; comLink true so that company 2 names the link here as well.
void DemoSeeder::seedLinkedDatabase(const QString& folder) const
{
    const Catalogo catalogo = montaCatalogo(totalMateriais(m_options));
    Semeadura s(folder);
    s.comeca();
    escreveCatalogo(s.db(), catalogo, true, m_seed);
    s.termina();
}

// The receipt inserts need the linked folder's qorta_mat.db with its tables, written through the
// LINK_QORTA_MAT alias.
void DemoSeeder::seedMainDatabase(const QString& folder, const QString& linkFolder) const
{
    const Catalogo catalogo = montaCatalogo(totalMateriais(m_options));
    const bool comLink = !linkFolder.isEmpty();
    {
        Semeadura s(folder);
        if (comLink)
            s.anexa(QStringLiteral("LINK_QORTA_MAT"),
                    QDir(linkFolder).absoluteFilePath(QStringLiteral("qorta_mat.db")));
        s.comeca();
        escreveCatalogo(s.db(), catalogo, comLink, m_seed);
        if (comLink)
            execute(s.db(), QStringLiteral("INSERT INTO main.DB_LINKS (NAME, PATH) VALUES (?1, ?2)"),
                    {QString::fromLatin1(LinkName), QDir(folder).relativeFilePath(linkFolder)});
        const QStringList tabelas = {QStringLiteral("TRANSFERENCIA"), QStringLiteral("ITEM_TRANSFERENCIA"),
                                     QStringLiteral("NOTA_SAIDA")};
        // The big tables lose their indexes and triggers before the transfers and get them back,
        // rebuilt once, right after.
        s.suspende(QStringLiteral("QORTA_MAT"), tabelas);
        if (comLink)
            s.suspende(QStringLiteral("LINK_QORTA_MAT"), {QStringLiteral("NOTA_ENTRADA")});
        // A negative transfer count writes no transfers.
        Transferencias(s.db(), catalogo, m_options, comLink).escreve(qMax(0, m_options.transfers));
        s.restaura();
        s.termina();
    }
    // After the seeding connection is closed; the link folder needs it too, since its receipt
    // table now holds keys.
    ajustaSequencias(folder);
    if (comLink)
        ajustaSequencias(linkFolder);
}

} // namespace hostdb
