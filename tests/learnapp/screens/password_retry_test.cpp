/*
 * Drives the password sheet with synthesised key events to check what a refused password leaves in
 * the field. The fixture opens the settings gate before showing the sheet, and each submit sends
 * Return and waits until the controller is no longer verifying. Failures are counted from the
 * stored settings, which proves that a second Return ran a second check instead of merely leaving
 * the same error on screen.
 */
#include "learnapp/screens/gate/password_gate.hpp"

#include "screen_fixture.hpp"
#include "support/qt_wait.hpp"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

using namespace testsupport;
using learnapp::AppModel;

// Keys as the keyboard delivers them to the focused field.
void type(QWidget& field, const QString& text)
{
    // Each event carries its character as text, so the field inserts it at the cursor and
    // overwrites a selection, just as real typing would. Calling setText would replace the content
    // regardless and prove nothing.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(&field, &press);
    }
}

void pressReturn(QWidget& field)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&field, &press);
}

class PasswordRetryTest : public ScreenTest {
protected:
    PasswordRetryTest()
    {
        model->gateController().openEntry(AppModel::Gate::settings);
        sheet.show();
        settle();
    }

    // Returns once the controller has answered the check Return started.
    bool submit()
    {
        pressReturn(*field);
        return waitUntil([&] { return !model->gateController().verifying(); }, 20000);
    }

    int failures() { return int(bed.settings->number("authFailures").value_or(0)); }

    learnapp::PasswordGate sheet{model->gateController(), model->session(), AppModel::Gate::settings};
    // Must stay declared after the sheet, because the lookup runs during member initialisation.
    QLineEdit* field = find<QLineEdit>(sheet, "gate.password");
};

TEST_F(PasswordRetryTest, AfterARefusalReturnRetriesTheTextAndTypingReplacesIt)
{
    type(*field, "wrong-password");
    ASSERT_TRUE(submit());
    EXPECT_EQ(model->gateController().error(), "管理员密码不正确。");
    EXPECT_EQ(field->text(), "wrong-password") << "kept for the retry";
    // The refused text is kept but fully selected, which is why the next typing replaces it.
    EXPECT_EQ(field->selectedText(), "wrong-password");

    ASSERT_TRUE(submit());
    EXPECT_EQ(failures(), 2) << "Return retried the same text";
    EXPECT_EQ(field->text(), "wrong-password");

    type(*field, QString::fromUtf8(administratorPassword.data(), qsizetype(administratorPassword.size())));
    EXPECT_EQ(field->text().toStdString(), administratorPassword) << "the typing replaced the refused text";
    ASSERT_TRUE(submit());
    EXPECT_EQ(model->gateController().gate(), std::nullopt);
    EXPECT_EQ(model->gateController().destination(), AppModel::Gate::settings);
}

} // namespace
