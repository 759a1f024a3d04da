#pragma once

#include "learnapp/screens/common/keyed_rows_model.hpp"
#include "learnkit/records/attempt.hpp"
#include "learnkit/support/uuid.hpp"

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace learnapp {

// One entry of the answer picker.
struct ReviewAnswerEntry {
    std::optional<learnkit::Uuid> id; // none: the "请选择" entry
    QString text;

    bool operator==(const ReviewAnswerEntry&) const = default;
};

// The answers the administrator can mark, as the picker lists them: "请选择" first, then one entry
// per answer (chapter · time) in the controller's order.
class ReviewAnswerList final : public KeyedRowsModel<ReviewAnswerEntry, QAbstractListModel> {
public:
    explicit ReviewAnswerList(QObject* parent = nullptr);

    void show(const std::vector<const learnkit::Attempt*>& answers);
    // The row of `id`; -1 when it is not listed.
    int rowOf(const learnkit::Uuid& id) const;
    std::optional<learnkit::Uuid> answerAt(int row) const;

    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::string keyOf(const ReviewAnswerEntry& entry) const override;
};

} // namespace learnapp
