#pragma once

#include "learnkit/records/rubric.hpp"

#include <QWidget>

#include <vector>

namespace learnapp {

// Shared material as one card per stimulus, in the order given. Read-only.
class StimuliView final : public QWidget {
public:
    explicit StimuliView(const std::vector<learnkit::Stimulus>& stimuli, QWidget* parent = nullptr);
};

} // namespace learnapp
