-- The main database of every connection (system.db): what the server itself keeps.
-- DUAL has exactly one row; USERS and ROLES hold salted PBKDF2 hashes only, never a password;
-- DB_LINKS maps a database link name to the folder of the linked database (relative to this one).
-- User, role and link names are kept in upper case.

CREATE TABLE DUAL (
    DUMMY VARCHAR2(1)
);
INSERT INTO DUAL (DUMMY) VALUES ('X');

-- DUAL keeps its single row: statements rely on selecting exactly one row from it.
CREATE TRIGGER TR_DUAL_INSERT BEFORE INSERT ON DUAL
BEGIN
    SELECT RAISE(ABORT, 'ORA-01031: insufficient privileges');
END;
CREATE TRIGGER TR_DUAL_DELETE BEFORE DELETE ON DUAL
BEGIN
    SELECT RAISE(ABORT, 'ORA-01031: insufficient privileges');
END;

CREATE TABLE USERS (
    USERNAME VARCHAR2(30) NOT NULL PRIMARY KEY,
    SALT     BLOB NOT NULL,
    HASH     BLOB NOT NULL,
    LOCKED   NUMBER(1) DEFAULT 0 NOT NULL
);

CREATE TABLE ROLES (
    ROLE VARCHAR2(30) NOT NULL PRIMARY KEY,
    SALT BLOB NOT NULL,
    HASH BLOB NOT NULL
);

CREATE TABLE DB_LINKS (
    NAME VARCHAR2(30) NOT NULL PRIMARY KEY,
    PATH VARCHAR2(400) NOT NULL
);
