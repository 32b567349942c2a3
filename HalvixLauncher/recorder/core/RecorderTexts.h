#pragma once
// The recorder's texts shown to the user.

namespace RecorderText {
inline constexpr const char* preparingTitle = "● Halvix 准备录制";
inline constexpr const char* recordingTitle = "● Halvix 录制中";
inline constexpr const char* toolTip = "只录制已选择的 App 窗口";
inline constexpr const char* stopRecording = "停止录制";
}  // namespace RecorderText
