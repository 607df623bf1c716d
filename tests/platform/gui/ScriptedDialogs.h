#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gui/Dialogs.h"

// Dialogs that a test answers in advance: every prompt is recorded, each takes
// the next queued answer of its kind, and a prompt without one fails the test
// (cancelling it).
class ScriptedDialogs : public platform::gui::Dialogs {
public:
    struct Prompt {
        std::string kind;  // "error", "question", "confirm", "file", "progress"
        std::string title;
        std::string text;    // the message, or the requester's extension
        bool flag = false;   // a serious question, a requester for saving
        std::string folder;  // the folder a requester starts in
        std::string yes;     // the button of a confirmation that does it
    };

    // Installs a new script and uninstalls it when the scope ends.
    class Installed {
    public:
        Installed() : dialogs_(std::make_shared<ScriptedDialogs>())
        {
            platform::gui::SetDialogs(dialogs_);
        }
        ~Installed() { platform::gui::SetDialogs(nullptr); }
        ScriptedDialogs* operator->() const { return dialogs_.get(); }
        ScriptedDialogs& operator*() const { return *dialogs_; }

    private:
        std::shared_ptr<ScriptedDialogs> dialogs_;
    };

    void AnswerQuestion(int answer) { answers_.push_back(answer); }
    void AnswerConfirm(bool yes) { confirms_.push_back(yes); }
    void ChooseFile(const std::string& path) { files_.push_back(path); }
    // The next progress box asks to stop at its update of the number (from
    // 1); a box without one never asks to stop.
    void StopProgressAt(int update) { stops_.push_back(update); }
    // Done at each update of a progress box, before its answer.
    void DuringProgress(std::function<void()> act) { duringProgress_ = std::move(act); }
    // Done once, while the next confirmation stands, before its answer.
    void DuringConfirm(std::function<void()> act) { duringConfirm_ = std::move(act); }
    // Each update of every progress box: done and total.
    const std::vector<std::pair<int64_t, int64_t>>& progressUpdates() const { return updates_; }
    // Progress boxes that stand now.
    int progressShown() const { return progressShown_; }
    // Error boxes need no answer; each is recorded.

    const std::vector<Prompt>& prompts() const { return prompts_; }
    std::vector<std::string> Errors() const { return TextsOf("error"); }
    std::vector<std::string> Questions() const { return TextsOf("question"); }
    std::vector<std::string> Confirms() const { return TextsOf("confirm"); }
    bool AllAnswered() const
    {
        return answers_.empty() && confirms_.empty() && files_.empty() && stops_.empty();
    }

    void ErrorBox(const std::string& title, const std::string& text) override
    {
        prompts_.push_back({"error", title, text, false, "", ""});
    }
    int Question(const std::string& title, const std::string& text, bool serious) override
    {
        prompts_.push_back({"question", title, text, serious, "", ""});
        if (answers_.empty()) {
            ADD_FAILURE() << "unexpected question: " << text;
            return -1;
        }
        int answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    bool Confirm(const std::string& title, const std::string& text, const std::string& yes) override
    {
        prompts_.push_back({"confirm", title, text, false, "", yes});
        if (duringConfirm_) std::exchange(duringConfirm_, nullptr)();
        if (confirms_.empty()) {
            ADD_FAILURE() << "unexpected confirmation: " << text;
            return false;
        }
        const bool answer = confirms_.front();
        confirms_.pop_front();
        return answer;
    }
    std::string AskFile(const std::string& title, const std::string& extension, bool save,
                        const std::string& folder) override
    {
        prompts_.push_back({"file", title, extension, save, folder, ""});
        if (files_.empty()) {
            ADD_FAILURE() << "unexpected file requester: " << title;
            return "";
        }
        std::string path = files_.front();
        files_.pop_front();
        return path;
    }

    std::unique_ptr<platform::gui::Progress> ShowProgress(const std::string& title,
                                                          const std::string& text) override
    {
        prompts_.push_back({"progress", title, text, false, "", ""});
        int stop = 0;
        if (!stops_.empty()) {
            stop = stops_.front();
            stops_.pop_front();
        }
        return std::make_unique<ScriptedProgress>(*this, stop);
    }

private:
    class ScriptedProgress : public platform::gui::Progress {
    public:
        ScriptedProgress(ScriptedDialogs& owner, int stop) : owner_(owner), stop_(stop)
        {
            ++owner_.progressShown_;
        }
        ~ScriptedProgress() override { --owner_.progressShown_; }
        bool Update(int64_t done, int64_t total) override
        {
            owner_.updates_.emplace_back(done, total);
            if (owner_.duringProgress_) owner_.duringProgress_();
            return ++updates_ == stop_;
        }

    private:
        ScriptedDialogs& owner_;
        int stop_;
        int updates_ = 0;
    };

    std::vector<std::string> TextsOf(const std::string& kind) const
    {
        std::vector<std::string> texts;
        for (const Prompt& p : prompts_)
            if (p.kind == kind) texts.push_back(p.text);
        return texts;
    }

    std::deque<int> answers_;
    std::deque<bool> confirms_;
    std::deque<std::string> files_;
    std::deque<int> stops_;
    std::vector<std::pair<int64_t, int64_t>> updates_;
    int progressShown_ = 0;
    std::function<void()> duringProgress_;
    std::function<void()> duringConfirm_;
    std::vector<Prompt> prompts_;
};
