#!/usr/bin/env python3
"""Writes the JSON a console's copy of "lgView_Results" shows in ResultViewsConsoleTest.

Worked out by hand from the race of that test, apart from the C++ code: the track "Ring" has
one lap counter "T1" and no sections; the green flag falls at 10:00:00; 7, 8, 9 and the hidden
10 cross the line first at 1, 2, 3 and 4 s (lap 0) and then

    7 (GT)   61, 119        laps 60.0, 58.0   race order 1, best-lap order 1
    8 (GT)   64, 125        laps 62.0, 61.0   race order 2, best-lap order 3
    9 (Cup)  62, 126        laps 59.0, 1:04.0 race order 3, best-lap order 2
    10 (GT)  70             lap 1:06.0        hidden: in no order, position 65535

Then 7 completes a third lap at 178 (59.0) and 9 one at 186 (1:00.0): 9 moves up to 2 and 8,
now a lap down, to 3 (console_overtaken.json). Last 8 is hidden: the race is calculated anew
without it (console_race_hidden.json), and the hidden view lists 10 and then 8, which it
received after 10 (console_hidden_later.json).

The first lap row of a competitor has no previous one and is never a best lap; lap times,
totals (race time from the flag), averages of the laps valid for best, gaps and positions
follow from the rows' rules. The track has no length, so every speed and distance is 0 ("-").
Long after the last crossing every row counts as stopped: the stint clocks are no time. The
marker is the row's state in the view's order: 1 kept, 4 gained, 5 lost its place at its last
crossing (in a race markers expire only for the rows behind when the leader completes a lap,
and every later move sets them again); the hidden row, which no order moves, keeps 0. The
label is the three letters the competitor container makes of the last word of the last name.

    make_console_goldens.py            write the .json files next to this script
    make_console_goldens.py --check    exit 1 when a committed file differs
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))

FIELDS = ['lgHeader_CarAdditional%d' % i for i in range(10)]

# The columns in the order the view adds them, no section columns (the track has none).
COLUMNS = (
    ['lgHeader_Pos', 'lgHeader_PosInClass', 'lgHeader_Marker'] +
    ['lgHeader_No', 'lgHeader_First_Name', 'lgHeader_Last_Name', 'lgHeader_Name', 'lgHeader_Class',
     'lgHeader_Points', 'lgHeader_Comment', 'lgHeader_Start_Pos', 'lgHeader_Starting_Grid_Comment',
     'lgHeader_IsHidden', 'lgHeader_Status', 'lgHeader_MinimumLaptime'] + FIELDS +
    ['lgHeader_Car_RegNumber', 'lgHeader_Driver_RegNumber', 'lgHeader_Car_Transponders',
     'lgHeader_Label', 'lgHeader_Main_Transponder'] +
    ['lgHeader_BestTm', 'lgHeader_BestSpd', 'lgHeader_In_Lap', 'lgHeader_BestTOD',
     'lgHeader_2nd_Best', 'lgHeader_2nd_Spd', 'lgHeader_2nd_Lap'] +
    ['lgHeader_LastTm', 'lgHeader_LastSpd', 'lgHeader_Laps', 'lgHeader_2ndLastTm',
     'lgHeader_3thLastTm', 'lgHeader_AvgTm', 'lgHeader_Pace'] +
    ['lgHeader_TotalTm', 'lgHeader_TotalDistance', 'lgHeader_AvgSpeed', 'lgHeader_Diff',
     'lgHeader_Gap', 'lgHeader_LastTmDiff', 'lgHeader_TimeOfDay', 'lgHeader_LastPassingTimeline',
     'lgHeader_LastPassingTime', 'lgHeader_GapBehind', 'lgHeader_NumberBehind',
     'lgHeader_PersBestDiff', 'lgHeader_RMFlags', 'lgHeader_LapsLed', 'lgHeader_HasPassings',
     'lgHeader_HasManuals', 'lgHeader_IsFinished'] +
    ['lgHeader_HasPenalties', 'lgobsHeader_TotalTimeCorrection',
     'lgobsHeader_BestLapTimeCorrection', 'lgobsHeader_LapsCorrection',
     'lgobsHeader_PointsCorrection', 'lgobsHeader_PositionCorrection'] +
    ['lgHeader_NoPitsStops', 'lgHeader_LastPitLap', 'lgHeader_SincePit', 'lgHeader_StintTime',
     'lgHeader_TotalStintTime'] +
    ['lgHeader_Finish_Correction'])

# What every row shows alike: empty texts for 0 and no time, "-" for a double 0, "%d" or "%u"
# for the counts, the status label of status 0 in English, the finish correction 0.
COMMON = {
    'lgHeader_First_Name': '',
    'lgHeader_Points': '0',
    'lgHeader_Comment': '',
    'lgHeader_Start_Pos': '0',
    'lgHeader_Starting_Grid_Comment': '',
    'lgHeader_IsHidden': '0',
    'lgHeader_Status': 'Active',
    'lgHeader_MinimumLaptime': '0.0',
    'lgHeader_Driver_RegNumber': '',
    'lgHeader_Main_Transponder': '-',
    'lgHeader_BestSpd': '-',
    'lgHeader_2nd_Spd': '-',
    'lgHeader_LastSpd': '-',
    'lgHeader_3thLastTm': '',
    'lgHeader_Pace': '',
    'lgHeader_TotalDistance': '-',
    'lgHeader_AvgSpeed': '-',
    'lgHeader_Diff': '',
    'lgHeader_Gap': '',
    'lgHeader_GapBehind': '',
    'lgHeader_NumberBehind': '',
    'lgHeader_LastPassingTimeline': 'T1',
    # The last lap's status word: a green-flag transponder passing (kind 0, flag type 1).
    'lgHeader_RMFlags': '81920',
    'lgHeader_LapsLed': '0',
    'lgHeader_HasPassings': '1',
    'lgHeader_HasManuals': '0',
    'lgHeader_IsFinished': '0',
    'lgHeader_HasPenalties': '0',
    'lgobsHeader_TotalTimeCorrection': '',
    'lgobsHeader_BestLapTimeCorrection': '',
    'lgobsHeader_LapsCorrection': '',
    'lgobsHeader_PointsCorrection': '-',
    'lgobsHeader_PositionCorrection': '',
    'lgHeader_NoPitsStops': '',
    'lgHeader_LastPitLap': '0',
    'lgHeader_StintTime': '',
    'lgHeader_TotalStintTime': '',
    'lgHeader_Finish_Correction': '0.0',
}
COMMON.update({field: '' for field in FIELDS})


def competitor(number, cls, laps, last, second_last, average, total, line, best, best_lap,
               best_tod, second, second_lap, last_diff, personal_diff, **rest):
    texts = dict(COMMON)
    texts.update({
        'lgHeader_No': number,
        'lgHeader_Last_Name': 'Driver ' + number,
        'lgHeader_Name': 'Driver ' + number,
        'lgHeader_Class': cls,
        'lgHeader_Car_RegNumber': 'R' + number,
        'lgHeader_Label': number,
        'lgHeader_Car_Transponders': str(494 + int(number)),
        'lgHeader_Laps': laps,
        'lgHeader_SincePit': laps,
        'lgHeader_LastTm': last,
        'lgHeader_2ndLastTm': second_last,
        'lgHeader_AvgTm': average,
        'lgHeader_TotalTm': total,
        'lgHeader_TimeOfDay': line,
        'lgHeader_LastPassingTime': line,
        'lgHeader_BestTm': best,
        'lgHeader_In_Lap': best_lap,
        'lgHeader_BestTOD': best_tod,
        'lgHeader_2nd_Best': second,
        'lgHeader_2nd_Lap': second_lap,
        'lgHeader_LastTmDiff': last_diff,
        'lgHeader_PersBestDiff': personal_diff,
    })
    texts.update(rest)
    return texts


# Personal-best difference: the last lap against the best, or, when the last lap is the best,
# the best against the second best.
# clang-format off
SEVEN = competitor('7', 'GT', '2', '58.0', '1:00.0', '59.0', '1:59.0', '10:01:59.0', '58.0', '2',
                   '10:01:59.0', '1:00.0', '1', '-2.0', '-2.0', lgHeader_LapsLed='2')
EIGHT = competitor('8', 'GT', '2', '1:01.0', '1:02.0', '1:01.5', '2:05.0', '10:02:05.0', '1:01.0', '2',
                   '10:02:05.0', '1:02.0', '1', '-1.0', '-1.0')
NINE = competitor('9', 'Cup', '2', '1:04.0', '59.0', '1:01.5', '2:06.0', '10:02:06.0', '59.0', '1',
                  '10:01:02.0', '1:04.0', '2', '5.0', '5.0')
SEVEN_3 = competitor('7', 'GT', '3', '59.0', '58.0', '59.0', '2:58.0', '10:02:58.0', '58.0', '2',
                     '10:01:59.0', '59.0', '3', '1.0', '1.0', lgHeader_LapsLed='3', lgHeader_3thLastTm='1:00.0')
NINE_3 = competitor('9', 'Cup', '3', '1:00.0', '1:04.0', '1:01.0', '3:06.0', '10:03:06.0', '59.0', '1',
                    '10:01:02.0', '1:00.0', '3', '-4.0', '1.0', lgHeader_3thLastTm='59.0')
TEN = competitor('10', 'GT', '1', '1:06.0', '', '1:06.0', '1:10.0', '10:01:10.0', '1:06.0', '1',
                 '10:01:10.0', '', '0', '', '', lgHeader_IsHidden='1')


def row(base, position, class_position, marker, **gaps):
    texts = dict(base)
    texts['lgHeader_Pos'] = position
    texts['lgHeader_PosInClass'] = class_position
    texts['lgHeader_Marker'] = marker
    texts.update(gaps)
    return texts


SEPARATOR = {}  # a group's blank line and its header line: blank cells

VIEWS = {
    # Race order; the difference to the leader, the gap to the row ahead and the one behind.
    'console_race.json': [
        row(SEVEN, '1', '1', '1', lgHeader_GapBehind='6.0', lgHeader_NumberBehind='8'),
        row(EIGHT, '2', '2', '4', lgHeader_Diff='6.0', lgHeader_Gap='6.0', lgHeader_GapBehind='1.0',
            lgHeader_NumberBehind='9'),
        row(NINE, '3', '1', '5', lgHeader_Diff='7.0', lgHeader_Gap='1.0'),
    ],
    # Best-lap order, class positions in best-lap order.
    'console_best.json': [
        row(SEVEN, '1', '1', '1', lgHeader_GapBehind='1.0', lgHeader_NumberBehind='9'),
        row(NINE, '2', '1', '5', lgHeader_Diff='1.0', lgHeader_Gap='1.0', lgHeader_GapBehind='2.0',
            lgHeader_NumberBehind='8'),
        row(EIGHT, '3', '2', '1', lgHeader_Diff='3.0', lgHeader_Gap='2.0'),
    ],
    # Race order within class: "GT" (class number 0) before "Cup" (1), each under its header.
    'console_byclass.json': [
        SEPARATOR, SEPARATOR,
        row(SEVEN, '1', '1', '1', lgHeader_GapBehind='6.0', lgHeader_NumberBehind='8'),
        row(EIGHT, '2', '2', '1', lgHeader_Diff='6.0', lgHeader_Gap='6.0'),
        SEPARATOR, SEPARATOR,
        row(NINE, '1', '1', '1'),
    ],
    # "GT" alone, in race order within the class; no grouping.
    'console_gt.json': [
        row(SEVEN, '1', '1', '1', lgHeader_GapBehind='6.0', lgHeader_NumberBehind='8'),
        row(EIGHT, '2', '2', '1', lgHeader_Diff='6.0', lgHeader_Gap='6.0'),
    ],
    # "gt" is no class of the race.
    'console_lower.json': [],
    # Only the hidden 10, which no order holds.
    'console_hidden.json': [
        row(TEN, '65535', '65535', '0'),
    ],
    # 8 a lap down: its gaps read in laps; the gap behind 9 stays none, since the one-lap gap
    # keeps what was there.
    'console_overtaken.json': [
        row(SEVEN_3, '1', '1', '1', lgHeader_GapBehind='8.0', lgHeader_NumberBehind='9'),
        row(NINE_3, '2', '1', '4', lgHeader_Diff='8.0', lgHeader_Gap='8.0', lgHeader_NumberBehind='8'),
        row(EIGHT, '3', '2', '5', lgHeader_Diff='1 Lap', lgHeader_Gap='1 Lap'),
    ],
    # Calculated anew without 8: every move of 9 keeps its place.
    'console_race_hidden.json': [
        row(SEVEN_3, '1', '1', '1', lgHeader_GapBehind='8.0', lgHeader_NumberBehind='9'),
        row(NINE_3, '2', '1', '1', lgHeader_Diff='8.0', lgHeader_Gap='8.0'),
    ],
    'console_hidden_later.json': [
        row(TEN, '65535', '65535', '0'),
        row(dict(EIGHT, lgHeader_IsHidden='1'), '65535', '65535', '0'),
    ],
}
# clang-format on


def without_words(text):
    for word in ('lgHeader', 'lgobsHeader', 'lgLabel'):
        text = text.replace(word, '')
    return text


def view_json(rows):
    columns = [without_words(key) for key in COLUMNS]
    cells = [[without_words(r.get(key, '')) for key in COLUMNS] for r in rows]
    return ('"columns":' + json.dumps(columns, separators=(',', ':')) + ',"rows":' +
            json.dumps(cells, separators=(',', ':')))


def main():
    check = '--check' in sys.argv[1:]
    stale = []
    for name, rows in VIEWS.items():
        path = os.path.join(HERE, name)
        text = view_json(rows) + '\n'
        if check:
            with open(path, encoding='utf-8') as f:
                if f.read() != text:
                    stale.append(name)
        else:
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
    if stale:
        print('out of date: ' + ', '.join(stale))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
