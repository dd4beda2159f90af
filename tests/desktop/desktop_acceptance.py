#!/usr/bin/env python3
"""The demo host on a real X server, driven from the keyboard as a user would.

An Xvfb server with the openbox window manager runs the demo host (host/main.cpp) over a fresh
demo database; xdotool sends real X key events to the window that has the focus. The driver
waits for windows by their titles (polling with a bounded timeout, never a fixed pause) and reads
what was done back from the database files with the sqlite3 command-line tool and from the PDF
files the screens save, with pdftotext.

Scenarios (all by default, or the ones named with --scenario):
  road     the list, "&Novo" with the login confirmation, the origin typed and the destination
           through F3, two items in two units, "&Gerar Nota", the conference report saved as PDF
  restore  a filter on the list, the list minimised and restored, another filter, the listing
           saved as PDF: it shows exactly the rows of the second filter

Usage: desktop_acceptance.py --bin BUILD/bin [--scenario road] [--keep DIR]
"""

import argparse
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time

WAIT = 40.0  # seconds any one window or result may take to appear
POLL = 0.1

OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <desktops><number>1</number></desktops>
  <keyboard></keyboard>
  <mouse></mouse>
</openbox_config>
"""

LIST = r"^Transfer.*Material Almoxarifado"
EDITOR = r"^Detalhes Transfer"
ITEM = r"^Detalhes Item"
LOGIN = r"^Login"
LOOKUP = r"^Pesquisa"
FILTER = r"^Filtro"
QUESTION = r"^Qorta ERP$"
SAVE_PDF = r"^Salvar como PDF"
REPORT = r"^Transfer.* : [0-9]+"
LISTING = r"^Listagem"


class Failure(Exception):
    pass


def until(what, check, timeout=WAIT):
    """Polls check() until it returns something true; fails naming what after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(POLL)


class Desktop:
    """An Xvfb display on a free number, with openbox managing its windows."""

    def __init__(self, work, name):
        self.work = work
        self.processes = []
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(work, name + "-x.log"), "w")
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=self.log, stderr=self.log)
        self.processes.append(xvfb)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + WAIT
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                raise Failure("Xvfb did not report its display")
            chunk = os.read(read_end, 64)
            if not chunk:
                raise Failure("Xvfb ended before reporting its display")
            number += chunk
        os.close(read_end)
        self.env = dict(os.environ)
        for name in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XAUTHORITY", "SESSION_MANAGER"):
            self.env.pop(name, None)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        self.env["QT_QPA_PLATFORM"] = "xcb"
        self.env["QT_LOGGING_RULES"] = "qt.qpa.*=false"
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env["XDG_RUNTIME_DIR"] = runtime
        rc = os.path.join(work, "openbox-rc.xml")
        with open(rc, "w") as f:
            f.write(OPENBOX_RC)
        openbox = subprocess.Popen(["openbox", "--sm-disable", "--config-file", rc], env=self.env,
                                   stdout=self.log, stderr=self.log)
        self.processes.append(openbox)
        until("openbox to manage the display", self._managed)

    def _managed(self):
        out = self.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], check=False)
        return "window id" in out

    def run(self, command, check=True, timeout=WAIT):
        done = subprocess.run(command, env=self.env, capture_output=True, text=True, timeout=timeout)
        if check and done.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(command), done.stderr.strip()))
        return done.stdout

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        self.log.close()

    # --- windows -------------------------------------------------------------------------------

    def windows(self, title):
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", title], check=False)
        return [w for w in out.split() if w.isdigit()]

    def window(self, title):
        """Waits for a visible window whose title matches; returns its id."""
        found = until("a window titled /%s/" % title, lambda: self.windows(title))
        return found[-1]

    def gone(self, title):
        until("the window /%s/ to close" % title, lambda: not self.windows(title))

    def active(self):
        return self.run(["xdotool", "getactivewindow"], check=False).strip()

    def activate(self, window):
        """Gives the window the focus, as a click on its title bar would."""
        def focused():
            if self.active() == window:
                return True
            self.run(["xdotool", "windowactivate", window], check=False)
            return False
        until("window %s to take the focus" % window, focused)

    def titles(self):
        out = self.run(["xdotool", "search", "--onlyvisible", "--name", "."], check=False)
        names = []
        for w in out.split():
            names.append(self.run(["xdotool", "getwindowname", w], check=False).strip())
        return [n for n in names if n]

    # --- keys ----------------------------------------------------------------------------------

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "40"] + list(keys))

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "30", text])

    def screenshot(self, path):
        if shutil.which("import"):
            self.run(["import", "-window", "root", path], check=False)
            return path
        return None


class Database:
    """The demo database's files, read with the sqlite3 command-line tool."""

    def __init__(self, folder):
        self.folder = folder

    def rows(self, sql, schema="qorta_mat"):
        path = os.path.join(self.folder, schema + ".db")
        done = subprocess.run(["sqlite3", "-readonly", path, sql], capture_output=True, text=True,
                              timeout=WAIT)
        if done.returncode != 0:
            raise Failure("sqlite3 %s: %s" % (sql, done.stderr.strip()))
        return [line for line in done.stdout.splitlines() if line]


def pdf_text(path):
    done = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True, text=True, timeout=WAIT)
    if done.returncode != 0:
        raise Failure("pdftotext %s: %s" % (path, done.stderr.strip()))
    return done.stdout


def expect(condition, message):
    if not condition:
        raise Failure(message)


class Host:
    """The demo host on the desktop, over the database folder. Used in a with statement: a failure
    inside it is reported with the windows on screen and a screenshot, taken before the host is
    ended."""

    def __init__(self, desktop, bin_dir, db_folder, log_path):
        self.desktop = desktop
        self.log_path = log_path
        self.log = open(log_path, "w")
        self.process = subprocess.Popen(
            [os.path.join(bin_dir, "qorta-demo-host"), "--db", db_folder, "--user", "ALMOX"],
            env=desktop.env, stdout=self.log, stderr=self.log)

    def running(self):
        return self.process.poll() is None

    def wait_exit(self):
        until("the demo host to end", lambda: not self.running())
        self.log.close()
        expect(self.process.returncode == 0, "the demo host ended with status %s" % self.process.returncode)

    def __enter__(self):
        return self

    def __exit__(self, kind, error, trace):
        if error is not None:
            diagnose(self.desktop, os.path.splitext(self.log_path)[0])
        if self.running():
            self.process.kill()
            self.process.wait()
        if not self.log.closed:
            self.log.close()
        return False


def diagnose(desktop, base):
    print("windows on screen: %s" % desktop.titles(), file=sys.stderr)
    print("active window: %s" % desktop.run(["xdotool", "getactivewindow", "getwindowname"], check=False).strip(),
          file=sys.stderr)
    shot = desktop.screenshot(base + "-failure.png")
    if shot:
        print("screenshot: %s" % shot, file=sys.stderr)


def save_pdf(desktop, preview, path):
    """"&Salvar como PDF" of a preview window, through its file dialog, then the preview closed."""
    desktop.activate(preview)
    desktop.key("ctrl+s")
    dialog = desktop.window(SAVE_PDF)
    desktop.activate(dialog)
    # The file name field has the focus: a whole path chooses the folder as well.
    desktop.type(path)
    desktop.key("Return")
    desktop.gone(SAVE_PDF)
    until("the PDF file %s (a report without rows has no page to save)" % path,
          lambda: os.path.exists(path) and os.path.getsize(path) > 0)
    desktop.activate(preview)
    desktop.key("Escape")
    until("the preview to close", lambda: preview not in desktop.windows("."))


def road(desktop, args, work):
    db_folder = os.path.join(work, "db")
    seed(args.bin, db_folder)
    database = Database(db_folder)
    before = set(database.rows("SELECT ID_TRANSFERENCIA FROM TRANSFERENCIA"))
    report = os.path.join(work, "conferencia.pdf")

    with Host(desktop, args.bin, db_folder, os.path.join(work, "road-host.log")) as host:
        lista = desktop.window(LIST)
        desktop.activate(lista)
        desktop.key("alt+n")  # "&Novo"

        login = desktop.window(LOGIN)
        desktop.activate(login)
        # The user field comes filled with the session's user; another one confirms.
        desktop.key("ctrl+a")
        desktop.type("SUPERVISOR")
        desktop.key("Tab")
        desktop.type("supervisor123")
        desktop.key("Return")
        desktop.gone(LOGIN)

        editor = desktop.window(EDITOR)
        desktop.activate(editor)
        desktop.type("1")  # the origin, typed
        desktop.key("Tab")
        desktop.key("F3")  # the destination, looked up
        pesquisa = desktop.window(LOOKUP)
        desktop.activate(pesquisa)
        desktop.type("nordeste")
        desktop.key("Return")  # one warehouse found: the lookup confirms it at once
        desktop.gone(LOOKUP)

        for material, quantity, unit in (("1", "2", "CX"), ("4", "3", "SC")):
            desktop.activate(editor)
            desktop.key("alt+d")  # "A&diciona"
            item = desktop.window(ITEM)
            desktop.activate(item)
            desktop.type(material)
            desktop.key("Tab")
            desktop.type(quantity)
            desktop.key("Tab")
            desktop.type(unit)
            desktop.key("alt+g")  # "&Grava" of the item
            desktop.gone(ITEM)

        ids = until("the new transfer to be stored",
                    lambda: set(database.rows("SELECT ID_TRANSFERENCIA FROM TRANSFERENCIA")) - before)
        expect(len(ids) == 1, "one transfer was to be created, found %s" % sorted(ids))
        transfer = ids.pop()

        # "&Gerar Nota": Alt+G belongs to "&Grava" too; repeated, it moves the focus to the invoice
        # button, which Space presses.
        desktop.activate(editor)
        desktop.key("alt+g", "alt+g", "space")
        question = desktop.window(QUESTION)
        desktop.activate(question)
        desktop.key("alt+s")  # "&Sim": the toolkit's buttons speak Portuguese
        desktop.gone(QUESTION)
        until("the output invoice to be generated",
              lambda: database.rows("SELECT SEQUENCIAL_NOTA_SAIDA FROM TRANSFERENCIA WHERE ID_TRANSFERENCIA = %s"
                                    % transfer))

        desktop.activate(editor)
        desktop.key("alt+i")  # "&Imprime": the conference report's preview
        save_pdf(desktop, desktop.window(REPORT), report)

        desktop.activate(editor)
        desktop.key("alt+s")  # "&Sair"
        desktop.gone(EDITOR)
        desktop.activate(lista)
        desktop.key("alt+s")
        host.wait_exit()

    header = database.rows(
        "SELECT CODIGO_ALMOXARIFADO, CODIGO_ALMOXARIFADO_DESTINO, USUARIO_ALTERACAO, SITUACAO "
        "FROM TRANSFERENCIA WHERE ID_TRANSFERENCIA = %s" % transfer)
    expect(header == ["1|10|SUPERVISOR|P"], "the transfer as stored: %s" % header)
    items = database.rows(
        "SELECT CODIGO_MATERIAL, printf('%%g', QUANTIDADE_DIGITADA), CODIGO_UNIDADE_DIGITADA, "
        "printf('%%g', QUANTIDADE), CODIGO_UNIDADE_MEDIDA FROM ITEM_TRANSFERENCIA "
        "WHERE ID_TRANSFERENCIA = %s ORDER BY CODIGO_MATERIAL" % transfer)
    expect(items == ["1|2|CX|200|UN", "4|3|SC|3|SC"], "the items as stored: %s" % items)
    invoice = database.rows(
        "SELECT N.SITUACAO, N.ID_TRANSFERENCIA FROM NOTA_SAIDA N, TRANSFERENCIA T "
        "WHERE N.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA AND T.ID_TRANSFERENCIA = %s" % transfer)
    expect(invoice == ["G|%s" % transfer], "the output invoice as stored: %s" % invoice)

    text = pdf_text(report)
    for pattern in (r"Transferência : %s\s*$" % transfer,
                    r"^\s*Data : \d\d/\d\d/\d{4}\s+Almoxarifado : Almoxarifado Central\s+"
                    r"Destino : Almoxarifado Filial Nordeste\s*$",
                    r"^\s*1\s+Parafuso Sextavado Zincado 1/4 x 2\"\s+2,000\s+CX\s+200,000\s+UN\s",
                    r"^\s*4\s+Cimento Portland CP-II 50kg\s+3,000\s+SC\s+3,000\s+SC\s",
                    r"^\s*Total de Itens :\s+2\s"):
        expect(re.search(pattern, text, re.MULTILINE), "the report lacks /%s/:\n%s" % (pattern, text))
    print("road: transfer %s stored with its two items and its invoice; report read back" % transfer)


def restore(desktop, args, work):
    db_folder = os.path.join(work, "db-restore")
    seed(args.bin, db_folder)
    database = Database(db_folder)
    listing = os.path.join(work, "listagem.pdf")

    def filtra(criterio):
        desktop.activate(lista)
        desktop.key("ctrl+f")  # "&Filtro"
        dialog = desktop.window(FILTER)
        desktop.activate(dialog)
        # The dialog opens on its page's tab; the criterion is the last control before it.
        desktop.key("shift+Tab")
        desktop.key("ctrl+a")
        desktop.type(criterio)
        desktop.key("alt+o")  # "&OK"
        desktop.gone(FILTER)

    with Host(desktop, args.bin, db_folder, os.path.join(work, "restore-host.log")) as host:
        lista = desktop.window(LIST)
        filtra("TERCEIROS_DESTINO = 1")
        desktop.run(["xdotool", "windowminimize", "--sync", lista], timeout=WAIT)
        until("the list to be minimised", lambda: lista not in desktop.windows(LIST))
        desktop.activate(lista)  # restores it
        until("the list to be restored", lambda: lista in desktop.windows(LIST))
        filtra("TERCEIROS_DESTINO = 0")
        desktop.activate(lista)
        desktop.key("ctrl+p")  # "&Imprime": the listing's preview
        save_pdf(desktop, desktop.window(LISTING), listing)
        desktop.activate(lista)
        desktop.key("alt+s")
        host.wait_exit()

    expected = set(database.rows(
        "SELECT T.ID_TRANSFERENCIA FROM TRANSFERENCIA T, ALMOXARIFADO D "
        "WHERE D.CODIGO_ALMOXARIFADO = T.CODIGO_ALMOXARIFADO_DESTINO AND T.SITUACAO IN ('P', 'E') "
        "AND D.TERCEIROS = 0"))
    expect(expected, "the demo database has no transfer for the second filter")
    text = pdf_text(listing)
    shown = set(re.findall(r"^\s*(\d+)\s+\d\d/\d\d/\d{4}\s", text, re.MULTILINE))
    expect(shown == expected, "after restoring, the filter shows %d rows, %d expected (missing %s, extra %s)"
           % (len(shown), len(expected), sorted(expected - shown)[:10], sorted(shown - expected)[:10]))
    print("restore: the list restored with a filter on filters again as it should (%d rows)" % len(shown))


def seed(bin_dir, folder):
    done = subprocess.run([os.path.join(bin_dir, "hostdb-seed"), "--db", folder, "--transfers", "40"],
                          capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise Failure("hostdb-seed: " + done.stdout + done.stderr)


SCENARIOS = {"road": road, "restore": restore}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--bin", required=True, help="the build's bin folder")
    parser.add_argument("--scenario", action="append", choices=sorted(SCENARIOS))
    parser.add_argument("--keep", help="folder to keep the run's files in (screenshots, logs, PDFs)")
    args = parser.parse_args()
    for tool in ("Xvfb", "openbox", "xdotool", "xprop", "sqlite3", "pdftotext"):
        if not shutil.which(tool):
            print("missing tool: %s (scripts/install-deps.sh installs it)" % tool, file=sys.stderr)
            return 1
    work = args.keep or tempfile.mkdtemp(prefix="qorta-desktop-")
    os.makedirs(work, exist_ok=True)
    failed = False
    for name in args.scenario or ["road", "restore"]:
        desktop = Desktop(work, name)
        try:
            SCENARIOS[name](desktop, args, work)
        except (Failure, subprocess.TimeoutExpired) as error:
            failed = True
            print("%s: FAILED: %s" % (name, error), file=sys.stderr)
        finally:
            desktop.close()
    if not args.keep and not failed:
        shutil.rmtree(work, ignore_errors=True)
    elif failed:
        print("files of the run: %s" % work, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
