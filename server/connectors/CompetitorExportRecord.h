#pragma once
// One competitor as module 19 hands it to module 3 for the appliance
// (message 312): the transponder, then eighteen texts in a fixed order.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ravelo {

class CTTBuffer;
class CTTView;
class CTTViewRow;

// The columns of "lgView_Competitors" the record is filled from; -1 when the
// view has no such column.
struct SCompetitorColumns {
    int firstName = -1;
    int carTransponders = -1;
    int mainTransponder = -1;
    int lastName = -1;
    int number = -1;
    int className = -1;
    int carRegistration = -1;
    int driverRegistration = -1;
    int points = -1;
    std::array<int, 8> additional{-1, -1, -1, -1, -1, -1, -1, -1};
    int label = -1;

    void Find(const CTTView& view);
    // A column the record's transponder can come from is there; other columns
    // absent give empty texts.
    bool HasTransponder() const;
};

struct CompetitorExportRecord {
    uint32_t transponder = 0;
    std::string number;
    std::string firstName;
    std::string lastName;
    std::string className;
    std::string carRegistration;
    std::string driverRegistration;
    std::string transponder2;
    std::string transponder3;
    std::string points;
    std::array<std::string, 8> additional;
    std::string label;

    // The main transponder, else the first of the car's; the two further
    // transponders of the car that differ from it.
    void FillFromRow(const CTTViewRow& row, const SCompetitorColumns& columns);
    void Write(CTTBuffer& out) const;
    // False when the buffer ends early.
    bool Read(CTTBuffer& in);
};

// The integer a cell holds: its number, or the first transponder of a
// transponder cell, or the leading decimal digits of its text.
uint32_t CellInteger(const CTTViewRow& row, int column);

}  // namespace ravelo
