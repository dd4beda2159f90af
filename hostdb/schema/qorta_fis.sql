-- Schema QORTA_FIS: companies, tax groups and the online accounting.

CREATE TABLE EMPRESA (
    CODIGO_EMPRESA INTEGER PRIMARY KEY,
    RAZAO_SOCIAL   VARCHAR2(100) NOT NULL,
    NOME_FANTASIA  VARCHAR2(60),
    CNPJ           VARCHAR2(18),
    CIDADE         VARCHAR2(60),
    UF             CHAR(2),
    -- The company as a party (customer and supplier share it, see QORTA_FIN.CLIENTE).
    ID_ENTIDADE    NUMBER(10),
    -- Database link that reaches the company's own database; null = none configured.
    DBLINK         VARCHAR2(30),
    -- Logo as a Windows bitmap.
    LOGOTIPO       BLOB,
    ATIVO          NUMBER(1) DEFAULT 1 NOT NULL
);

CREATE TABLE GRUPO_ICMS (
    CODIGO_GRUPO_ICMS INTEGER PRIMARY KEY,
    DESCRICAO         VARCHAR2(60) NOT NULL,
    ALIQUOTA          NUMBER(5,2) DEFAULT 0 NOT NULL
);

-- Online accounting per company: when switched on, every output invoice is accounted at once and
-- rejected (ORA-20900 ... CTB_ONLINE) while its accounts are incomplete.
CREATE TABLE CONFIG_CONTABIL (
    CODIGO_EMPRESA        INTEGER PRIMARY KEY,
    CONTABILIZACAO_ONLINE NUMBER(1) DEFAULT 0 NOT NULL,
    CONTA_TRANSFERENCIA   VARCHAR2(20)
);

-- Inconsistencies of the last rejected accounting, written by
-- PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia from the session's package state.
CREATE TABLE INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA NUMBER(10),
    DATA           DATE,
    CHAVE          NUMBER(10),
    ESPECIE        VARCHAR2(30),
    DOCUMENTO      VARCHAR2(30),
    DESCRICAO_ERRO CLOB
);
CREATE INDEX IX_INCONSISTENCIA_DATA ON INCONSISTENCIA_CONTABILIZACAO (DATA, ESPECIE);
