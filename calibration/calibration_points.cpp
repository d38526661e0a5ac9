/*
 * Constant tables that drive the calibration window: the labels of the input rows, the captions of
 * the points, and the output groups with their points. The window walks them to build its grids,
 * and a button's click handler keeps only a table index, which it uses later to find the edit to
 * read and the register to write. Row, group and point positions therefore carry meaning, and
 * reordering an entry changes what a control does. Texts are stored untranslated and looked up
 * when a widget or log line is made.
 */
#include "calibration_points.h"

#include <QCoreApplication>

#include "link/registers.h"

namespace korvato {
namespace {

// QT_TRANSLATE_NOOP leaves the plain literal in place and only marks it for the translation tools.
// Its context has to stay equal to kCalibContext, which Tr() passes at run time; under another
// context the lookup finds nothing and the Chinese source text is shown.
constexpr const char* kPoint1 = QT_TRANSLATE_NOOP("korvato::TFormCalib", "校准点1");
constexpr const char* kPoint2 = QT_TRANSLATE_NOOP("korvato::TFormCalib", "校准点2");
constexpr const char* kPoint3 = QT_TRANSLATE_NOOP("korvato::TFormCalib", "校准点3");
constexpr const char* kPoint4 = QT_TRANSLATE_NOOP("korvato::TFormCalib", "校准点4");
// These four serve twice: as button captions in the four-point current rows and, through
// kPointCaptions, as row labels on the output tab.
constexpr const char* kNth1 = QT_TRANSLATE_NOOP("korvato::TFormCalib", "第1点");
constexpr const char* kNth2 = QT_TRANSLATE_NOOP("korvato::TFormCalib", "第2点");
constexpr const char* kNth3 = QT_TRANSLATE_NOOP("korvato::TFormCalib", "第3点");
constexpr const char* kNth4 = QT_TRANSLATE_NOOP("korvato::TFormCalib", "第4点");

// Fields run code edit, its initial text, set button, measured edit, its initial text. Written
// unchanged, the two points give the floats 127, 1.26, 36, 4.44, which fill eight registers. The
// edit names are also the keys FillTexts and the Read functions use, so a rename has to reach
// both.
constexpr OutputPoint kTvccPoints[] = {
    {"EditTVCC_X1", "127", "Button15", "EditTVCC_Y1", "1.26"},
    {"EditTVCC_X2", "36", "Button18", "EditTVCC_Y2", "4.44"},
};

// Codes and measured values of this group go out as one 16-bit word each, so four points also make
// eight registers: 500, 0, 1500, 0, 2500, 0, 3500, 0 with the initial texts. The measured values
// start at 0 and are meant to be typed in before the record is written.
constexpr OutputPoint kDacVoltPoints[] = {
    {"EditDACVolt_X1", "500", "Button19", "EditDACVolt_Y1", "0"},
    {"EditDACVolt_X2", "1500", "Button21", "EditDACVolt_Y2", "0"},
    {"EditDACVolt_X3", "2500", "Button23", "EditDACVolt_Y3", "0"},
    {"EditDACVolt_X4", "3500", "Button25", "EditDACVolt_Y4", "0"},
};

// Button numbers interleave with those of the voltage group (22, 24, 26, 27 here), so the object
// name tells nothing about the group; the position in the table does.
constexpr OutputPoint kDacCurrPoints[] = {
    {"EditDACCurr_X1", "300", "Button22", "EditDACCurr_Y1", "0"},
    {"EditDACCurr_X2", "800", "Button24", "EditDACCurr_Y2", "0"},
    {"EditDACCurr_X3", "2500", "Button26", "EditDACCurr_Y3", "0"},
    {"EditDACCurr_X4", "3500", "Button27", "EditDACCurr_Y4", "0"},
};

}  // namespace

// The index of an entry is the `row` of the capture points. The window puts entries 0 and 1 in
// grid rows 0 and 1 and moves the later ones down by one, leaving grid row 2 for the copy button;
// inserting an entry means renumbering `row` in the points and checking that gap.
const std::array<InputRow, 8> kInputRows = {{
    {QT_TRANSLATE_NOOP("korvato::TFormCalib", "CH1电压(V)")},
    {QT_TRANSLATE_NOOP("korvato::TFormCalib", "CH2电压(V)")},
    {QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电压(V)")},
    {QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电流1(120mA档)")},
    {QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电流2(1200mA档)")},
    {QT_TRANSLATE_NOOP("korvato::TFormCalib", "TVCC电流(mA)")},
    {QT_TRANSLATE_NOOP("korvato::TFormCalib", "TVCC电压(V)")},
    {QT_TRANSLATE_NOOP("korvato::TFormCalib", "NTC标定电阻(KΩ)")},
}};

// Indexed from 0, so entry 0 is the caption of point 1. The output tab takes one entry per point
// of a group without a bounds check, so a group with a fifth point needs a fifth caption here.
const std::array<const char*, 4> kPointCaptions = {kNth1, kNth2, kNth3, kNth4};

// In the order of the rows; the two-point rows use 校准点n, the four-point
// current rows 第n点, the NTC row 校准点1 … 4.
const std::array<CapturePoint, 24> kCapturePoints = {{
    {0, "ButtonWriteCH1", kPoint1, "EditCH1Volt_X1", "0", RawInput::Ch1, CALIB_CH1,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "CH1电压校准点1: x1=%1, y1=%2")},
    {0, "Button1", kPoint2, "EditCH1Volt_X2", "10.0", RawInput::Ch1, CALIB_CH1 + 4,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "CH1电压校准点2: x2=%1, y2=%2")},
    {1, "Button2", kPoint1, "EditCH2Volt_X1", "0", RawInput::Ch2, CALIB_CH2,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "CH2电压校准点1: x1=%1, y1=%2")},
    {1, "Button3", kPoint2, "EditCH2Volt_X2", "10.0", RawInput::Ch2, CALIB_CH2 + 4,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "CH2电压校准点2: x2=%1, y2=%2")},
    {2, "Button4", kPoint1, "EditLoadVolt1", "0", RawInput::LoadVolt, CALIB_LOAD_VOLT,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电压校准点1: x1=%1, y1=%2")},
    {2, "Button5", kPoint2, "EditLoadVolt2", "10.0", RawInput::LoadVolt, CALIB_LOAD_VOLT + 4,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电压校准点2: x2=%1, y2=%2")},
    {3, "Button6", kNth1, "EditLoadCurr1_X1", "0", RawInput::LoadCurr, CALIB_LOAD_CURR1,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电流1校准点1: x1=%1, y1=%2")},
    {3, "Button7", kNth2, "EditLoadCurr1_X2", "10.0", RawInput::LoadCurr, CALIB_LOAD_CURR1 + 4,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电流1校准点2: x2=%1, y2=%2")},
    {3, "Button30", kNth3, "EditLoadCurr1_X3", "0", RawInput::LoadCurr, CALIB_LOAD_CURR1 + 8,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电流1校准点3: x3=%1, y3=%2")},
    {3, "Button31", kNth4, "EditLoadCurr1_X4", "10.0", RawInput::LoadCurr, CALIB_LOAD_CURR1 + 12,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电流1校准点4: x4=%1, y4=%2")},
    {4, "Button32", kNth1, "EditLoadCurr2_X1", "0", RawInput::LoadCurr, CALIB_LOAD_CURR2,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电流2校准点1: x1=%1, y1=%2")},
    {4, "Button33", kNth2, "EditLoadCurr2_X2", "10.0", RawInput::LoadCurr, CALIB_LOAD_CURR2 + 4,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电流2校准点2: x2=%1, y2=%2")},
    {4, "Button34", kNth3, "EditLoadCurr2_X3", "0", RawInput::LoadCurr, CALIB_LOAD_CURR2 + 8,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电流2校准点3: x3=%1, y3=%2")},
    {4, "Button35", kNth4, "EditLoadCurr2_X4", "10.0", RawInput::LoadCurr, CALIB_LOAD_CURR2 + 12,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "负载电流2校准点4: x4=%1, y4=%2")},
    {5, "Button28", kNth1, "EditTVCCCurr_X1", "0", RawInput::TvccCurr, CALIB_TVCC_CURR,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "TVCC电流校准点1: x1=%1, y1=%2")},
    {5, "Button29", kNth2, "EditTVCCCurr_X2", "10.0", RawInput::TvccCurr, CALIB_TVCC_CURR + 4,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "TVCC电流校准点2: x2=%1, y2=%2")},
    {5, "Button36", kNth3, "EditTVCCCurr_X3", "0", RawInput::TvccCurr, CALIB_TVCC_CURR + 8,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "TVCC电流校准点3: x3=%1, y3=%2")},
    {5, "Button37", kNth4, "EditTVCCCurr_X4", "10.0", RawInput::TvccCurr, CALIB_TVCC_CURR + 12,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "TVCC电流校准点4: x4=%1, y4=%2")},
    {6, "Button8", kPoint1, "EditTVCCVolt1", "0", RawInput::TvccVolt, CALIB_TVCC_VOLT,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "TVCC电压校准点1: x1=%1, y1=%2")},
    {6, "Button9", kPoint2, "EditTVCCVolt2", "10.0", RawInput::TvccVolt, CALIB_TVCC_VOLT + 4,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "TVCC电压校准点2: x2=%1, y2=%2")},
    {7, "Button16", kPoint1, "EditNTCRes1", "0", RawInput::Ntc, CALIB_NTC,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "NTC电阻准点1: x1=%1, y1=%2")},
    {7, "Button11", kPoint2, "EditNTCRes2", "0.02", RawInput::Ntc, CALIB_NTC + 4,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "NTC电阻准点2: x2=%1, y2=%2")},
    {7, "Button39", kPoint3, "EditNTCRes3", "10.0", RawInput::Ntc, CALIB_NTC + 8,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "NTC电阻准点3: x3=%1, y3=%2")},
    {7, "Button40", kPoint4, "EditNTCRes4", "100.0", RawInput::Ntc, CALIB_NTC + 12,
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "NTC电阻准点4: x4=%1, y4=%2")},
}};

// The order is fixed by FillTexts, which takes group 0 as the TVCC record, group 1 as dac10V and
// group 2 as dac20mA. The `true` or `false` after the record address picks the word format: floats
// take two registers per value, the DAC records one. The spans only refer to the point arrays
// above, which have static storage and so outlive any use of the groups.
const std::array<OutputGroup, 3> kOutputGroups = {{
    {QT_TRANSLATE_NOOP("korvato::TFormCalib", "校准TVCC设置（0-127）电压"),
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "实测电压(V)"), QT_TRANSLATE_NOOP("korvato::TFormCalib", "设置TVCC"),
     TVCC_RAW, CALIB_TVCC_SET, true, "ButtonWriteCalibTVCC", kTvccPoints},
    {QT_TRANSLATE_NOOP("korvato::TFormCalib", "校准DAC(0-4095)输出电压"),
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "实测电压（mV)"), QT_TRANSLATE_NOOP("korvato::TFormCalib", "设置DAC"),
     DAC_VOLT_RAW, CALIB_DAC_VOLT, false, "ButtonDACVolt", kDacVoltPoints},
    {QT_TRANSLATE_NOOP("korvato::TFormCalib", "校准DAC（0-4095）输出电流"),
     QT_TRANSLATE_NOOP("korvato::TFormCalib", "实测电流 (uA)"), QT_TRANSLATE_NOOP("korvato::TFormCalib", "设置DAC"),
     DAC_CURR_RAW, CALIB_DAC_CURR, false, "ButtonDACCurr", kDacCurrPoints},
}};

}  // namespace korvato
