#pragma once

#include "learnkit/ai/ai_configuration.hpp"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace learnapp {

class AIController;
class SessionLifecycle;

// The AI service block of the settings sheet. It edits a copy of the controller's AI settings that
// only "保存模型配置" hands over; the connection test tries the copy as it stands. The stored key is
// never shown: the key field only takes a new one. The controller's AI status line is shown here
// for the whole sheet.
class AISettingsView final : public QWidget {
public:
    AISettingsView(AIController& ai, const SessionLifecycle& session, QWidget* parent = nullptr);

    // The edited copy, as the buttons would hand it over.
    const learnkit::AIConfiguration& configuration() const { return config_; }
    // A local Ollama server's chat address, filled in when that kind is chosen.
    static constexpr const char* ollamaEndpoint = "http://127.0.0.1:11434/api/chat";

private:
    QWidget* servicePicker();
    void load();
    void chooseKind(learnkit::AIServiceKind kind);
    void save();
    // A save has ended: the key field is cleared, or the failure shown.
    void settleSave();
    void refresh();

    AIController& ai_;
    const SessionLifecycle& session_;
    learnkit::AIConfiguration config_ = learnkit::AIConfiguration::remotePreset();
    QCheckBox* enabled_;
    QComboBox* kind_ = nullptr;
    QLineEdit* endpoint_;
    QLineEdit* author_;
    QLineEdit* reviewer_;
    QLineEdit* effort_;
    QLineEdit* key_;
    QCheckBox* strict_;
    QCheckBox* autoGrade_;
    QCheckBox* vision_;
    QPushButton* test_;
    QPushButton* save_;
    QLabel* status_;
    QLabel* error_;
    bool saving_ = false; // a save of this sheet waits for its outcome
};

} // namespace learnapp
