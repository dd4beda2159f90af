-- Schema QORTA_RH: employees, with the database user each one logs in as.

CREATE TABLE FUNCIONARIO (
    CODIGO_FUNCIONARIO           INTEGER PRIMARY KEY,
    NOME                         VARCHAR2(100) NOT NULL,
    USERNAME                     VARCHAR2(30),
    CODIGO_EMPRESA               NUMBER(10),
    CARGO                        VARCHAR2(60),
    PERMITE_CLIENTE_DEV_ROMANEIO NUMBER(1) DEFAULT 0 NOT NULL,
    ATIVO                        NUMBER(1) DEFAULT 1 NOT NULL
);
CREATE INDEX IX_FUNCIONARIO_USERNAME ON FUNCIONARIO (USERNAME);
