#pragma once
// What the data-aware controls and the navigator see of a result set: a cursor over records whose fields are
// addressed by position, and two announcements they listen to.
#include <QObject>
#include <QString>

namespace ktb {

class DataSet : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DataSet(QObject* parent = nullptr) : QObject(parent) {}

    virtual State state() const = 0;
    bool active() const { return state() != State::Inactive; }
    bool editing() const { return state() == State::Edit || state() == State::Insert; }
    // True when the result set takes changes.
    virtual bool live() const = 0;
    virtual bool isEmpty() const = 0;
    virtual int recordCount() const = 0;
    // Position of the current record from 0; -1 when there is none.
    virtual int recNo() const = 0;
    // True after a move past the last record, after Last, and on an empty result.
    virtual bool eof() const = 0;

    // A field of the current record as text: decimal for a number, empty for an empty field.
    virtual QString text(int field) const = 0;
    // Sets a field of the record in editing.
    virtual void setText(int field, const QString& value) = 0;

    virtual void first() = 0;
    virtual void prior() = 0;
    virtual void next() = 0;
    virtual void last() = 0;
    virtual void insert() = 0;
    virtual void edit() = 0;
    virtual void post() = 0;
    virtual void cancel() = 0;
    virtual void remove() = 0;
    virtual void reopen() = 0;

    // Holds `changed` back while a walk moves through many records: the listeners hear once, when the
    // outermost batch ends, and only if something changed.
    class Batch {
    public:
        explicit Batch(DataSet& set) : set_(set) { ++set_.batch_; }
        ~Batch() {
            if (--set_.batch_ == 0 && set_.pending_) {
                set_.pending_ = false;
                emit set_.changed();
            }
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        DataSet& set_;
    };

signals:
    // The current record, its values, the rows or the state changed.
    void changed();
    // The record in editing is about to be stored or left by a move: what the controls show is handed over.
    void editEnding();

protected:
    void announce() {
        if (batch_ > 0)
            pending_ = true;
        else
            emit changed();
    }

private:
    int batch_ = 0;
    bool pending_ = false;
};

} // namespace ktb
