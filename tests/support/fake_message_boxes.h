/*
 * Stands in for the platform's message boxes for as long as it lives: the constructor registers it
 * and the destructor sets the registration back to null. Every box asked for is appended to
 * m_calls in order, so tests can read it back through calls() or callsOf(). Confirm, askWarning
 * and askError all take their answers from one shared queue, and then from m_defaultAnswer, which
 * is false unless set. Yes/No/Cancel questions use their own queue and fall back to Cancel.
 * Warnings, errors and information boxes are only recorded.
 */
#pragma once

// Stands in for the real message boxes while it lives: records every box asked for and answers
// confirmations from a queue of answers, then from a default.

#include "platform/ui/message_boxes.h"

#include <QString>

#include <deque>
#include <initializer_list>
#include <vector>

namespace testing_support {

class FakeMessageBoxes : public platform::MessageBoxes
{
public:
    // One kind for each overridden method, so callsOf can tell, for example, an error box from an
    // error question.
    enum class Kind { Confirm, WarningQuestion, ErrorQuestion, Warning, Error, Information, ConfirmWithCancel };

    struct Call
    {
        Kind kind;
        QString title;
        QString text;
        QWidget *parent;
    };

    // Registration happens in the constructor, so a box asked for before the fake exists goes to
    // whatever was registered before it.
    FakeMessageBoxes() { platform::setMessageBoxes(this); }
    ~FakeMessageBoxes() override { platform::setMessageBoxes(nullptr); }
    FakeMessageBoxes(const FakeMessageBoxes &) = delete;
    FakeMessageBoxes &operator=(const FakeMessageBoxes &) = delete;

    // Answers for the next questions (confirmations and warning questions), in order; once used up, the
    // default answers.
    void queueAnswers(std::initializer_list<bool> answers) { m_answers.insert(m_answers.end(), answers); }
    // The default is used only once the queue is empty; queued answers still come first.
    void setDefaultAnswer(bool answer) { m_defaultAnswer = answer; }
    // Answers for the next Yes/No/Cancel questions; once used up, Cancel.
    void queueThreeWayAnswers(std::initializer_list<platform::Answer> answers)
    {
        m_threeWay.insert(m_threeWay.end(), answers);
    }
    // Counts only the yes/no queue. A test can check that it reached zero to prove every queued
    // answer was asked for.
    std::size_t pendingAnswers() const { return m_answers.size(); }

    const std::vector<Call> &calls() const { return m_calls; }
    // Keeps the order of m_calls. errors[0] in the start-up tests is therefore the first error box
    // shown.
    std::vector<Call> callsOf(Kind kind) const
    {
        std::vector<Call> found;
        for (const Call &call : m_calls)
            if (call.kind == kind)
                found.push_back(call);
        return found;
    }
    // Forgets the recorded calls only; queued answers and the default stay as they are.
    void clear() { m_calls.clear(); }

    bool confirm(QWidget *parent, const QString &title, const QString &text) override
    {
        return answer({ Kind::Confirm, title, text, parent });
    }
    bool askWarning(QWidget *parent, const QString &title, const QString &text) override
    {
        return answer({ Kind::WarningQuestion, title, text, parent });
    }
    bool askError(QWidget *parent, const QString &title, const QString &text) override
    {
        return answer({ Kind::ErrorQuestion, title, text, parent });
    }
    void warning(QWidget *parent, const QString &title, const QString &text) override
    {
        m_calls.push_back({ Kind::Warning, title, text, parent });
    }
    void error(QWidget *parent, const QString &title, const QString &text) override
    {
        m_calls.push_back({ Kind::Error, title, text, parent });
    }
    void information(QWidget *parent, const QString &title, const QString &text) override
    {
        m_calls.push_back({ Kind::Information, title, text, parent });
    }

    // Records the call even when the queue is empty, and then answers Cancel.
    platform::Answer confirmWithCancel(QWidget *parent, const QString &title, const QString &text) override
    {
        m_calls.push_back({ Kind::ConfirmWithCancel, title, text, parent });
        if (m_threeWay.empty())
            return platform::Answer::Cancel;
        const platform::Answer given = m_threeWay.front();
        m_threeWay.pop_front();
        return given;
    }

private:
    // Example: after queueAnswers({true}) and setDefaultAnswer(false), the first question of any
    // of the three yes/no kinds gets true and every later one gets false.
    bool answer(const Call &call)
    {
        m_calls.push_back(call);
        if (m_answers.empty())
            return m_defaultAnswer;
        const bool given = m_answers.front();
        m_answers.pop_front();
        return given;
    }

    std::vector<Call> m_calls;
    std::deque<bool> m_answers;
    std::deque<platform::Answer> m_threeWay;
    // With nothing queued or set, every confirmation is declined.
    bool m_defaultAnswer = false;
};

} // namespace testing_support
