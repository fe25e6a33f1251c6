"""The farewell as the terminal shows it after the show: the seventeen texts on lines 1 to 15,
dark grey on the terminal's own background, the name blinking red on blue over its twelve cells
and nowhere else, lines 16 to 19 empty."""
import os

from harness import check

# Its lines as a screen shows them, blanks at their ends left out; the unit test reads the same.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "farewell.txt")) as f:
    FAREWELL_LINES = f.read().splitlines()
FAREWELL = FAREWELL_LINES[0]

NAME_ROW, NAME_COLUMNS = 2, range(11, 23)  # "Orvan Mesko " after "My name Is "
# A colour as a 256-colour or a 24-bit terminal gets it.
DARK_GREY, RED, BLUE = {8, (85, 85, 85)}, {1, (170, 0, 0)}, {4, (0, 0, 170)}


def check_colours(row, number, with_name):
    """One line of the farewell, cell by cell; blanks show only their background."""
    for column, cell in enumerate(row):
        where = f"line {number + 1}, column {column + 1}: {cell}"
        if with_name and column in NAME_COLUMNS:
            check(cell.bg in BLUE, "the name is not on blue at " + where)
            check(cell.char == " " or (cell.fg in RED and cell.blink), "the name is not blinking red at " + where)
        else:
            check(cell.bg is None and not cell.blink, "coloured background or blinking at " + where)
            check(cell.char == " " or cell.fg in DARK_GREY, "not dark grey at " + where)


def check_farewell(terminal):
    lines = terminal.lines()
    screen = "\n".join(lines)
    check(lines[:len(FAREWELL_LINES)] == FAREWELL_LINES, "the farewell is not on lines 1 to 15:\n" + screen)
    check(not any(lines[len(FAREWELL_LINES):19]), "lines 16 to 19 are not empty:\n" + screen)
    cells = terminal.cells()
    for number, row in enumerate(cells[:len(FAREWELL_LINES)]):
        check_colours(row, number, number == NAME_ROW)
