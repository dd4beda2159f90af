#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

// The business rules of a transfer and of its items, apart from the screens: which warehouses a
// header takes, which materials an item takes and in which units, how a typed quantity converts
// and what an item is worth. Each rule runs its statements in the database session registered
// under the name the rules were made with ("Data_Base", the library's, unless told otherwise),
// takes the values it judges and answers with the values it read or with its verdict: a refusal
// carries the message the user is told. The screens show the message, move the focus and end
// the step with the silent abort; the rules show nothing.
class TransferenciaRegras final
{
public:
    struct Veredito
    {
        bool recusado = false;
        QString mensagem; // the refusal's text; empty when accepted

        static Veredito aceito() { return {}; }
        static Veredito recusa(const QString& mensagem) { return {true, mensagem}; }
    };

    // A warehouse as the header shows it.
    struct Almoxarifado
    {
        QVariant codigoEmpresa;
        QVariant nome;
        QVariant terceiros;
    };

    // What an item shows of its material.
    struct Material
    {
        QVariant nome;
        QString codigoUnidadeMedida;
        QString tipoMaterial;
    };

    // A typed quantity in the material's own unit; a refusal when the unit does not convert it.
    struct Conversao
    {
        Veredito veredito;
        QVariant quantidade; // 0 when nothing was typed
    };

    // An item's quantity in the material's own unit and its unit value, the origin company's
    // average cost on the transfer's date.
    struct Valorizacao
    {
        Veredito veredito;
        QVariant quantidade;
        QVariant custoMedio;
    };

    // The database link to the destination company's database.
    struct DbLink
    {
        Veredito veredito; // refused, with an information, when there is no usable link
        QString nome;
    };

    explicit TransferenciaRegras(const QString& base = QStringLiteral("Data_Base"));

    // --- The header's warehouses ---------------------------------------------------------------
    // The origin warehouse typed in the header (QORTA_MAT.ALMOXARIFADO); nothing when there is
    // no such warehouse, which is refused with almoxarifadoNaoCadastrado().
    std::optional<Almoxarifado> almoxarifadoDeOrigem(double codigo_almoxarifado) const;
    static Veredito almoxarifadoNaoCadastrado();
    // The destination warehouse (QORTA_MAT.V_ALMOXARIFADO); nothing when there is none: the
    // typed code stays for the database to judge at the save.
    std::optional<Almoxarifado> almoxarifadoDeDestino(double codigo_almoxarifado) const;

    // --- The item's material -------------------------------------------------------------------
    // Refused when the material's latest blocking record blocks it.
    Veredito bloqueioDoMaterial(double codigo_material) const;
    // Accepted when the warehouse belongs to the company, stocks the material and is active for
    // it. tipo is "Origem" or "Destino", as the message names the warehouse.
    Veredito validaAlmoxarifado(double codigo_almoxarifado, double codigo_empresa, double codigo_material,
                                const QString& tipo) const;
    // The material's name, own unit and type; nothing when there is no such material.
    std::optional<Material> material(double codigo_material) const;
    // Only a material of type 'M' goes into a transfer (a product, 'P', or none at all is refused).
    static Veredito somenteMaterial(const QString& tipoMaterial);
    // The unit a new item starts in: of the units the material may be typed in, the one with the
    // smallest factor; nothing when it has none.
    std::optional<QString> unidadeInicial(double codigo_material) const;
    // Whether the material is a product ('P') sold in sizes, whose quantities go in per size.
    bool materialEmGrade(double codigo_material) const;
    // The item's save: a material of direct application, or one not of type 'M', is refused.
    Veredito materialDoItem(double codigo_material) const;

    // --- Quantities ----------------------------------------------------------------------------
    // The text typed as a quantity may go into the field: empty, or a number that is not
    // negative, with a comma or a dot as the decimal separator.
    static Veredito quantidadeDigitada(const QString& texto);
    // A size row's quantity and label quantity may not be negative.
    static Veredito quantidadesDoTamanho(double quantidade, double quantidadeEtiqueta);
    // The verdict on a unit conversion, the same in the item editor and in the item's save: a
    // typed quantity that its unit (wrong or missing) does not convert, a null result, is refused
    // rather than stored as 0; with nothing typed a null result counts as 0.
    static bool conversaoRecusada(const QVariant& convertida, const QVariant& digitada);
    // The typed quantity in the typed unit, in the material's own unit.
    Conversao converteQuantidade(double codigo_material, const QVariant& quantidadeDigitada,
                                 const QString& codigoUnidadeDigitada) const;
    // The item's quantity converted, as in converteQuantidade, and its average cost in the origin
    // company on the transfer's date, in one statement.
    Valorizacao valorizaItem(double codigo_material, const QVariant& quantidadeDigitada,
                             const QString& codigoUnidadeDigitada, const QDateTime& data,
                             double codigo_empresa) const;

    // --- The output invoice --------------------------------------------------------------------
    // Item generation: refused when the material of the transfer's item has no ICMS tax group.
    Veredito grupoIcmsDoMaterial(double id_transferencia, double codigo_material) const;
    // The output invoice: refused when any material of the transfer has no ICMS tax group.
    Veredito grupoIcmsDaTransferencia(double id_transferencia) const;
    // The destination company's database link (QORTA_FIS.EMPRESA.DBLINK), refused when it is
    // missing or is no plain link name, as it is written into a statement.
    DbLink dbLinkDaEmpresa(double codigo_empresa) const;
    static bool nomeDbLinkValido(const QString& nome);

private:
    QString m_base;
};
