#!/usr/bin/python3
"""Every statement the library sent during the test suite, checked against Oracle's grammar.

Reads the statement traces the suite wrote (one file per test, QORTA_SQL_TRACE), gathers the
distinct statements and runs oracle-sql-check over them. A refused statement passes only when
the exception list names it together with the test that sends it; an entry of the list that no
test sent or that the checker accepts fails too, so the list stays short and true.

Exit status: 0 all accepted (or excepted), 1 refused statements or stale exceptions,
77 the checker is not there (ctest reports the test as skipped).
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

SEPARATOR = '--8<--'
SKIPPED = 77
# The trace writes a password given after IDENTIFIED BY as ***; the checker reads a name there.
MASKED_PASSWORD = re.compile(r'(\bIDENTIFIED\s+BY\s+)\*\*\*', re.IGNORECASE)


def entries(path, header_line):
    """(header lines, statement) of every entry of a trace or of the exception list; the
    header is the entry's first lines that header_line accepts."""
    header, lines = [], []
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            line = line.rstrip('\n')
            if line == SEPARATOR:
                yield header, '\n'.join(lines)
                header, lines = [], []
            elif not lines and header_line(line, header):
                header.append(line)
            elif lines or line.strip():
                lines.append(line)
    if lines:
        yield header, '\n'.join(lines)


def trace_header(line, header):
    return not header and line.startswith('-- ')


def exception_header(line, header):
    return line.startswith('#') or line.startswith('-- test:') or line.startswith('-- why:')


def read_traces(folder):
    sent, total = {}, 0  # statement -> set of tests
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.sql'):
            continue
        test = name[:-4]
        for _, statement in entries(os.path.join(folder, name), trace_header):
            sent.setdefault(statement, set()).add(test)
            total += 1
    return sent, total


def read_exceptions(path):
    excepted = {}  # statement -> (test, why)
    problems = []
    for header, statement in entries(path, exception_header):
        fields = {}
        for line in header:
            if line.startswith('#'):
                continue
            key, _, value = line[3:].partition(':')
            fields[key.strip()] = value.strip()
        if not fields.get('test') or not fields.get('why') or not statement.strip():
            problems.append('exception list: an entry without "-- test:", "-- why:" or statement:\n%s'
                            % statement)
            continue
        excepted[statement] = (fields['test'], fields['why'])
    return excepted, problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--traces', required=True, help='folder of the traces, one <test>.sql per test')
    ap.add_argument('--tool', required=True, help='folder of oracle-sql-check')
    ap.add_argument('--exceptions', required=True, help='the committed list of statements refused on purpose')
    ap.add_argument('--cache', required=True, help="the checker's DFA cache in the build folder")
    ap.add_argument('--out', required=True, help='where the distinct statements are written')
    args = ap.parse_args()

    check = os.path.join(args.tool, 'check.py')
    if not os.path.isfile(check):
        print('oracle-sql-check is not at %s: the statements were not checked (skipped)' % args.tool)
        return SKIPPED
    if not os.path.isdir(args.traces):
        print('no statement traces in %s: run the suite with this test (ctest -L oracle)' % args.traces)
        return 1
    sent, total = read_traces(args.traces)
    if not sent:
        print('the traces in %s hold no statement' % args.traces)
        return 1
    excepted, problems = read_exceptions(args.exceptions)

    statements = sorted(sent)
    first_line = {}
    line = 1
    with open(args.out, 'w', encoding='utf-8') as f:
        for i, statement in enumerate(statements):
            if i:
                f.write(SEPARATOR + '\n')
                line += 1
            first_line[line] = statement
            text = MASKED_PASSWORD.sub(r'\1MASKED', statement)
            f.write(text + '\n')
            line += text.count('\n') + 1

    # The tool's cache may sit on a read-only folder: work on a copy in the build folder.
    seed = os.path.join(args.tool, 'gen', 'dfa-cache.bin')
    if not os.path.exists(args.cache) and os.path.exists(seed):
        shutil.copyfile(seed, args.cache)
    run = subprocess.run(['/usr/bin/python3', check, '--tsv', '--cache', args.cache, args.out],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    verdicts = {}
    for row in run.stdout.splitlines():
        cells = row.split('\t')
        if len(cells) >= 2 and cells[0] in ('ACCEPT', 'REFUSE'):
            where = int(cells[1].rpartition(':')[2])
            verdicts[first_line[where]] = (cells[0], '\t'.join(cells[2:]))
    if run.returncode not in (0, 1) or len(verdicts) != len(statements):
        print('oracle-sql-check failed (exit %d, %d verdicts for %d statements):\n%s%s'
              % (run.returncode, len(verdicts), len(statements), run.stdout[-2000:], run.stderr[-4000:]))
        return 1

    refused = [s for s in statements if verdicts[s][0] == 'REFUSE']
    for statement in refused:
        tests = ', '.join(sorted(sent[statement]))
        entry = excepted.get(statement)
        if entry is None:
            problems.append('refused: %s\n  sent by %s\n%s' % (verdicts[statement][1], tests, statement))
        elif entry[0] not in sent[statement]:
            problems.append('refused and listed for %s, but sent by %s:\n%s' % (entry[0], tests, statement))
    for statement, (test, _) in excepted.items():
        if statement not in sent:
            problems.append('listed for %s, but no test sent it:\n%s' % (test, statement))
        elif verdicts[statement][0] == 'ACCEPT':
            problems.append('listed for %s, but the checker accepts it:\n%s' % (test, statement))

    print('%d statements traced by %d tests, %d distinct; %d refused, %d of them on the exception list'
          % (total, len({t for v in sent.values() for t in v}),
             len(statements), len(refused), sum(1 for s in refused if s in excepted)))
    for problem in problems:
        print('\n' + problem)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
