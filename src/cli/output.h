#pragma once
// What ktb prints on its standard output, gathered and written in large pieces.
#include <QString>
#include <string>
#include <string_view>

namespace ktb::cli {

class Output {
public:
    // `name` stands for the output in the error messages.
    Output(int fd, QString name) : fd_(fd), name_(std::move(name)) {}
    // What was not flushed is dropped: an error already ends the command.
    ~Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(std::string_view text);
    // The text and a line feed.
    void line(std::string_view text);
    void line(const QString& text);
    // Writes what is gathered; throws an error naming the output when it cannot be written.
    void flush();

    int fd() const { return fd_; }
    const QString& name() const { return name_; }

private:
    int fd_;
    QString name_;
    std::string pending_;
};

// Writes "ktb: ", the text and a line feed on the standard error; a failure to write there is let go.
void print_error(const QString& text);

} // namespace ktb::cli
