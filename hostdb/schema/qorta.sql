-- Schema QORTA: configuration, session hand-over, the IN-list helper table and user permissions.

-- Connection parameters written by the host before it hands its session over ("*BDE*<name>").
-- A global temporary table of the session (rows kept on commit): each connection sees only its own
-- rows, so that hosts handing over at the same moment never read each other's parameters.
CREATE TABLE QORTA_SESSION (
    NAME    VARCHAR2(100) NOT NULL,
    C_VALUE VARCHAR2(2000),
    N_VALUE NUMBER
);

-- Sets of values handed to SQL under an integer key: each row fills the column of its type.
CREATE TABLE CLAUSULA_IN (
    CHAVE    NUMBER(10) NOT NULL,
    NUMERO   NUMBER,
    DATA     DATE,
    CARACTER VARCHAR2(4000)
);
CREATE INDEX IX_CLAUSULA_IN_CHAVE ON CLAUSULA_IN (CHAVE, CARACTER);

-- Clients send dates and numbers as text in the session's format ("05/03/2024", "1,5"); the
-- server stores them in its own form so that they compare with the other dates and numbers.
CREATE TRIGGER TR_CLAUSULA_IN_CONVERTE AFTER INSERT ON CLAUSULA_IN
WHEN (NEW.DATA GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]*')
  OR (typeof(NEW.NUMERO) = 'text' AND NEW.NUMERO GLOB '*,*' AND NEW.NUMERO NOT GLOB '*.*')
BEGIN
    UPDATE CLAUSULA_IN
       SET DATA = CASE
                      WHEN DATA GLOB '[0-9][0-9]/[0-9][0-9]/[0-9][0-9][0-9][0-9]*' THEN
                          substr(DATA, 7, 4) || '-' || substr(DATA, 4, 2) || '-' || substr(DATA, 1, 2) || ' ' ||
                          CASE WHEN length(DATA) >= 19 THEN substr(DATA, 12, 8) ELSE '00:00:00' END
                      ELSE DATA
                  END,
           NUMERO = CASE
                        WHEN typeof(NUMERO) = 'text' THEN CAST(replace(NUMERO, ',', '.') AS REAL)
                        ELSE NUMERO
                    END
     WHERE rowid = NEW.rowid;
END;

-- The host's configuration: a single row.
CREATE TABLE CONFIG_QORTA (
    COMPRA_GRADE                NUMBER(1) DEFAULT 0 NOT NULL,
    UTILIZA_QUANTIDADE_ETIQUETA NUMBER(1) DEFAULT 1 NOT NULL,
    CODIGO_EMPRESA_MATRIZ       NUMBER(10),
    CASAS_DECIMAIS_QUANTIDADE   NUMBER(2) DEFAULT 5 NOT NULL,
    CASAS_DECIMAIS_VALOR        NUMBER(2) DEFAULT 6 NOT NULL
);

-- Operations denied to a database user (1 = denied); a null flag or no row means allowed.
CREATE TABLE USUARIO_PERMISSAO (
    USERNAME  VARCHAR2(30) NOT NULL PRIMARY KEY,
    NO_INSERT NUMBER(1),
    NO_UPDATE NUMBER(1),
    NO_DELETE NUMBER(1)
);
