#!/usr/bin/env python3
"""Writes shared/nomenclature/NomFieldsSettingsTables.cpp: the column tables
of the field-setting presets, read from the design text of the presets.

Usage: gen-nom-field-tables.py <design text (markdown)> <output .cpp>

Each table is a list of steps for the interpreter of NomFieldsSettingsSteps.h:
Show (field, caption, format, width), Hide, HideWithFlag (only when the
caller's HideIDs is true), Move (field, index), HideAll, ShowAll.

Two shapes of source text are read:
- prose lists: `Field` "Caption" [with format "F"] [with width N], "hides
  `A`, `B` and `C`", "with HideIDs it hides ...", "moves `A` to index N";
- column tables: | Column | Caption | Format | Hidden | (columns found by
  their header), followed by an optional line "Also hidden: `A`, `B`."
"""
import re
import sys

TOKEN = re.compile(
    r'(?P<flaghides>with HideIDs it hides)|(?P<always>in every case it hides)|(?P<hides>\bhides\b)'
    r'|(?P<moves>\bmoves\b)|(?P<shown>\bshown\b)'
    r'|`(?P<name>[A-Za-z0-9_]+)`(?: "(?P<caption>[^"]*)")?'
    r'(?: with format "(?P<format>[^"]*)")?(?: with width (?P<width>\d+))?'
    r'(?: to index (?P<index>\d+))?')


def prose_steps(text, plain=False):
    steps = []
    mode = None
    for m in TOKEN.finditer(text):
        if m.group('flaghides'):
            mode = 'flag'
        elif m.group('always'):
            mode = 'hide'
        elif m.group('hides'):
            mode = 'hide'
        elif m.group('moves'):
            mode = 'move'
        elif m.group('shown'):
            if plain:
                steps.append(('HideAll',))
            mode = None
        elif m.group('name'):
            name = m.group('name')
            if m.group('caption') is not None:
                steps.append(('Show', name, m.group('caption'), m.group('format') or '', int(m.group('width') or 0)))
            elif m.group('index') is not None:
                steps.append(('Move', name, int(m.group('index'))))
            elif mode == 'hide':
                steps.append(('Hide', name))
            elif mode == 'flag':
                steps.append(('HideWithFlag', name))
    return steps


def find_line(lines, marker, start=0):
    for i in range(start, len(lines)):
        if marker in lines[i]:
            return i
    raise SystemExit('not found: ' + marker)


def cells(line):
    return [c.strip() for c in line.strip().strip('|').split('|')]


def unquote(cell):
    cell = cell.strip()
    if cell.startswith('`') and cell.endswith('`'):
        return cell[1:-1]
    if cell.startswith('"') and cell.endswith('"'):
        return cell[1:-1]
    return cell


def column_table(lines, marker, column='Column', start=0):
    """Rows of the first table after the marker line, and the names of its
    "Also hidden:" line. Each row is a dict by header."""
    i = find_line(lines, marker, start) + 1
    while not lines[i].startswith('|'):
        i += 1
    header = cells(lines[i])
    i += 2
    rows = []
    while i < len(lines) and lines[i].startswith('|'):
        values = cells(lines[i])
        rows.append(dict(zip(header, values)))
        i += 1
    also = []
    while i < len(lines) and not lines[i].strip():
        i += 1
    if i < len(lines) and lines[i].startswith('Also hidden:'):
        also = re.findall(r'`([A-Za-z0-9_]+)`', lines[i])
    return header, rows, also


def listing_steps(rows, also, column, widths=None):
    """Show every row, then hide the rows marked hidden and the also-hidden."""
    widths = widths or {}
    steps = []
    for r in rows:
        name = unquote(r[column])
        if name == 'none':
            continue
        steps.append(('Show', name, unquote(r['Caption']), unquote(r.get('Format', '')), widths.get(name, 0)))
    for r in rows:
        name = unquote(r[column])
        hidden = r.get('Hidden', '')
        if name == 'none' or not hidden:
            continue
        steps.append(('HideWithFlag' if hidden == 'with the flag' else 'Hide', name))
    for name in also:
        steps.append(('Hide', name))
    return steps


def cpp_string(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def emit(out, name, steps):
    out.append('constexpr TNomFieldStep %sSteps[] = {' % name)
    for s in steps:
        if s[0] == 'Show':
            out.append('    {TNomFieldOp::Show, %s, %s, %s, %d},' % (cpp_string(s[1]), cpp_string(s[2]),
                                                                    cpp_string(s[3]), s[4]))
        elif s[0] == 'Move':
            out.append('    {TNomFieldOp::Move, %s, nullptr, nullptr, %d},' % (cpp_string(s[1]), s[2]))
        elif s[0] in ('Hide', 'HideWithFlag'):
            out.append('    {TNomFieldOp::%s, %s},' % (s[0], cpp_string(s[1])))
        else:
            out.append('    {TNomFieldOp::%s},' % s[0])
    out.append('};')
    out.append('const TNomFieldTable %s = %sSteps;' % (name, name))
    out.append('')


PLAIN = ['Stoki', 'NMes', 'Measure', 'Contr', 'SpecOb', 'Obekti', 'Template', 'People', 'Valuti', 'TypeState', 'MOL',
         'Banka', 'PayKind', 'FactKind', 'Analit', 'SPlan', 'APark', 'TypeAccState', 'DA', 'DocReview']
VIEWS = ['Stoki', 'Contr', 'Obekti', 'People', 'Analit', 'APark']
HRON = ['Stoki', 'Contr', 'Obekti', 'Template', 'People', 'Analit', 'SPlan', 'APark', 'DA', 'PayKind']
PERSONNEL = ['HREnterprise', 'HRWorkPlace', 'HRDog', 'HRDogExtraPayment', 'HRDogEnd', 'HRBL', 'HRAddIncome',
             'HRTaxRelief', 'HRPeopleDocs', 'HROtp', 'HROvertime', 'HROtpPause', 'HROtpSchedule', 'HROtpCompens']


def main():
    text = open(sys.argv[1], encoding='utf-8').read()
    lines = text.split('\n')
    tables = []

    def prose(marker, plain=False, start=0):
        line = lines[find_line(lines, marker, start)]
        return prose_steps(line[line.index(marker) + len(marker):], plain)

    for n in PLAIN:
        tables.append(('%sPlain' % n, prose('- `Apply%sFieldSettings` (' % n, plain=True)))
    for n in VIEWS:
        tables.append(('%sView' % n, prose('- `Apply%sViewFieldSettings` (' % n)))
    tables.append(('DocKind', prose('`ApplyDocKindFieldSettings` (document kinds')))
    hron0 = find_line(lines, '`ApplyHronFieldSettings`:')
    for n in HRON:
        tables.append(('%sHron' % n, prose('- `Apply%sHronFieldSettings`' % n, start=hron0)))
    hron100 = find_line(lines, '5. Class 100, by number', hron0)
    for number in range(1, 24):
        tables.append(('Hron100_%d' % number, prose('   - %d (' % number, start=hron100)))
    classes = find_line(lines, '6. Classes 101 to 116', hron100)
    for cls, numbers in ((101, (1, 2, 3)), (102, (1, 2, 3)), (103, (1,)), (108, (1, 2))):
        line = lines[find_line(lines, '   - %d, number 1:' % cls, classes)]
        parts = re.split(r'Number (\d+):', line)
        tables.append(('Hron%d_1' % cls, prose_steps(parts[0].split('number 1:', 1)[1])))
        for k in range(1, len(parts), 2):
            tables.append(('Hron%d_%s' % (cls, parts[k]), prose_steps(parts[k + 1])))
    for cls in (104, 109, 110, 111, 112, 113, 114, 116):
        tables.append(('Hron%d' % cls, prose('   - %d: ' % cls, start=classes)))
    line = lines[find_line(lines, '   - 105: ', classes)]
    for cls, part in zip((105, 106, 107), re.split(r'\b10[67]: ', line)):
        tables.append(('Hron%d' % cls, prose_steps(part.split(': ', 1)[1] if cls == 105 else part)))
    line = lines[find_line(lines, '   - 115: ', classes)]
    head, rest = line.split('; then by number:', 1)
    tables.append(('Hron115', prose_steps(head)))
    rest = rest.split('; other numbers:', 1)[0]
    for k, part in enumerate(re.split(r'; \d ', ' ' + rest.strip()[2:]), start=1):
        tables.append(('Hron115_%d' % k, prose_steps(part)))

    for n in PERSONNEL:
        marker = '`Apply%sViewFieldSettings` (' % n
        start = next(i for i, l in enumerate(lines) if l.startswith(marker))
        header, rows, also = column_table(lines, marker, start=start)
        widths = {'ovtDogInfo': 30, 'ovtInfo': 30} if n == 'HROvertime' else None
        tables.append(('%sView' % n, listing_steps(rows, also, 'Column', widths)))

    payroll = find_line(lines, 'Payroll fixed columns (step 3):')
    header, rows, also = column_table(lines, 'Payroll fixed columns (step 3):')
    tables.append(('PayRollFixed', listing_steps(rows, also, 'Column')))
    header, rows, also = column_table(lines, '5. Show `ForYear` with caption', start=payroll)
    tables.append(('WembYearlyRecalc', listing_steps(rows, also, 'Column')))
    header, rows, also = column_table(lines, 'Fee contracts (`ApplyHonDogFieldSettings`', start=payroll)
    tables.append(('HonDog', listing_steps(rows, also, header[0])))
    tables.append(('HonDogView', listing_steps(rows, also, header[1])))
    header, rows, also = column_table(lines, 'Fees (`ApplyHonHonFieldSettings`', start=payroll)
    tables.append(('HonHon', listing_steps(rows, also, header[0])))
    tables.append(('HonHonView', listing_steps(rows, also, header[1])))

    for name, marker in (('ProcActive', 'Active processes columns:'), ('DAView', 'Fixed-asset columns (each'),
                         ('DANalView', 'Fixed-asset state columns:'), ('Waiter', 'Restaurant columns:')):
        header, rows, also = column_table(lines, marker, start=payroll)
        tables.append((name, listing_steps(rows, also, header[0])))

    out = ['// Generated by scripts/gen-nom-field-tables.py from the design text of the',
           '// field-setting presets; do not edit by hand, run the script again.',
           '',
           '#include "NomFieldsSettingsTables.h"',
           '',
           'namespace NomFieldTables {',
           '']
    for name, steps in tables:
        if not steps:
            raise SystemExit('empty table: ' + name)
        emit(out, name, steps)
    out.append('} // namespace NomFieldTables')
    open(sys.argv[2], 'w', encoding='utf-8').write('\n'.join(out) + '\n')
    header = ['// Declarations of the generated tables (the same list as the script writes).'] + \
             ['extern const TNomFieldTable %s;' % name for name, _ in tables]
    sys.stdout.write('\n'.join(header) + '\n')


if __name__ == '__main__':
    main()
