#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class ChatTreeViewItem;
class TaskComponent;
class ThreadPassingAnyFunction;

/** The first status texts of the transfer tasks' rows: "Push" for tasks that send files,
    "Pull" for tasks that fetch them. */
extern const juce::String pushDefString;
extern const juce::String pullDefString;

/**
    The chat row a task reports to, held weakly: it reads null once the row has been deleted,
    however long the task outlives it. Made from null anywhere, and from a row where the row's
    class is known. Read it on the message thread, where rows are deleted.
*/
class ChatRowReference
{
public:
    ChatRowReference (std::nullptr_t = nullptr) {}

    template <typename Row>
    ChatRowReference (Row* row) : reference (row) {}

    ChatTreeViewItem* get() const { return reference.get(); }

private:
    juce::WeakReference<ChatTreeViewItem> reference;
};

/**
    A long operation that the user sees as a row of the task panel and can cancel.

    The subclass constructor builds the worker thread (not started, not announcing its end)
    and the row, then hands the row to TaskPanel::addTask, which starts the worker or queues
    the task. The work reports through setMessage and the progress values; abort() cancels
    the work and has the owning service delete the task, whose destructor takes the row out of
    the panel (which starts the next queued task) and joins the worker.
*/
class ServerTask : public juce::Button::Listener
{
public:
    ~ServerTask() override;

    /** The row's "Cancel". */
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override {}

    /** Cancels the work and has the owning service delete the task. */
    virtual void abort() = 0;

    virtual juce::uint8 getTaskType() const;

    /** Starts the worker unless there is none or it runs already; called by the panel only. */
    void start();

    /** Sets the status text shown in the row; callable from any thread. From another thread
        the text is handed to the message thread, and is dropped if the task has gone by then. */
    void setMessage (juce::String text);

    /** The work failed: the row shows the text as a failure and stays until the user closes
        it, and the task no longer counts as running (its place goes to the next queued task).
        Callable from any thread, like setMessage. */
    void setFailed (juce::String text);

    /** setFailed with the text that says the service cannot be reached, and a notice saying
        so: for a call whose connection was refused or timed out. */
    void setFailedAsUnreachable();

    /** Whether the work failed (setFailed); any thread. */
    bool isFailed() const { return failedMark.load(); }

    /** Posts the call to the message thread, where it runs with the task unless the task has
        been deleted by then. Any thread. */
    void callOnMessageThread (std::function<void (ServerTask&)> call);

    /** The value the row's bar shows; valid while the task exists. */
    double* getProgress() const { return progress; }

    /** The status text; read it on the message thread. */
    const juce::String& getStatusText() const { return statusText; }

    juce::uint32 getTaskNumber() const { return taskNumber; }
    TaskComponent* getRow() const { return row; }
    const juce::Image& getIcon() const { return icon; }
    /** The chat row the task reports to; null when it had none or the row is gone. */
    ChatTreeViewItem* getChatItem() const { return chatItem.get(); }
    int getAttachmentId() const { return attachmentId; }
    ThreadPassingAnyFunction* getWorker() const { return worker; }

    /** The progress values are advanced by transfer threads while the bars poll them on the
        message thread: each is read and written whole, never torn. */
    static double readValue (const double& value);
    static void writeValue (double& value, double newValue);

    /** Total bytes to download and the fraction downloaded so far (0 to 1). */
    double downloadTotal = 0;
    double downloadProgress = 0;
    /** Total bytes to upload and the fraction uploaded so far (0 to 1). */
    double uploadTotal = 0;
    double uploadProgress = 0;

    /** Set by a pull that fetches only a revision's stems. */
    bool stemsOnly = false;

protected:
    /** Takes the next task number of the process. progress is the value the row's bar shows,
        normally downloadProgress or uploadProgress of the same task; an invalid icon gives the
        built-in one. Callers without a chat row pass null and -1. */
    ServerTask (const juce::String& name, double& progress, ChatRowReference chatItem,
                const juce::Image& icon, int attachmentId);

    juce::String statusText;
    juce::Image icon;
    juce::uint32 taskNumber = 0;
    double* progress = nullptr;
    ThreadPassingAnyFunction* worker = nullptr;  // owned
    TaskComponent* row = nullptr;                 // owned
    juce::uint8 taskType = 0;
    ChatRowReference chatItem;
    int attachmentId = -1;

private:
    void showMessage (const juce::String& text);
    /** Shows the row as failed and tells the panel; on the message thread. */
    void showFailure();
    /** Shows the last text a worker handed over, if any. On the message thread. */
    void showNews();

    // What the calls handed to the message thread find of the task: null once it has gone
    // (written and read on the message thread).
    std::shared_ptr<ServerTask*> self = std::make_shared<ServerTask*> (this);
    std::mutex newsLock;
    std::optional<juce::String> news;   // guarded by newsLock
    std::atomic<bool> failedMark { false };

    JUCE_DECLARE_NON_COPYABLE (ServerTask)
};
