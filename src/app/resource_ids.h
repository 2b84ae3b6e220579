#pragma once

// Ids of the program's resources and of the controls of its dialog templates.
namespace resource {

inline constexpr int mainDialog = 102;
inline constexpr int optionsDialog = 135;
inline constexpr int aboutDialog = 141;
inline constexpr int soundDialog = 150;
inline constexpr int transportBitmap = 139;
inline constexpr int playListBitmap = 140;
inline constexpr int applicationIcon = 128;

// Main window.
inline constexpr int informationText = 1005;
inline constexpr int positionSlider = 1007;
inline constexpr int playList = 1032;
inline constexpr int transportStrip = 1039;
inline constexpr int playListStrip = 1040;

// Options dialog.
inline constexpr int bufferSlider = 1024;
inline constexpr int refillSlider = 1025;
inline constexpr int refillValue = 1026;
inline constexpr int bufferValue = 1027;
inline constexpr int refillExplanation = 1028;
inline constexpr int bufferExplanation = 1029;
inline constexpr int aboutButton = 1041;

// Sound dialog.
inline constexpr int separationSlider = 1050;
inline constexpr int separationValue = 1051;
inline constexpr int separationExplanation = 1052;

// The main window's popup menu.
inline constexpr int separationItem = 1060;
inline constexpr int interpolationItem = 1061;
inline constexpr int noiseReductionItem = 1062;
inline constexpr int keepItem = 1063;
// The strips' commands: this plus the cell's number.
inline constexpr int firstCellItem = 1100;

}  // namespace resource
