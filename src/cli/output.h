#pragma once
// What ktb prints on its standard output, gathered and written in large pieces. On a terminal, the control
// characters of what it prints are shown escaped (terminal_text.h).
#include <QString>
#include <string>
#include <string_view>

namespace ktb::cli {

class Output {
public:
    // `name` stands for the output in the error messages.
    Output(int fd, QString name);
    // What was not flushed is dropped: an error already ends the command.
    ~Output() = default;
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Writes text whose TABs and line ends are its layout; on a terminal its other control characters are
    // shown escaped.
    void write(std::string_view text);
    // The text and a line feed.
    void line(std::string_view text);
    void line(const QString& text);
    // Appends a stored text (a field, a contents line) to `line`: on a terminal with every control character
    // shown escaped, TABs and line ends too, so that the text keeps to its place in the line.
    void append_stored(std::string& line, std::string_view text) const;
    // Writes what is gathered; throws an error naming the output when it cannot be written.
    void flush();

    int fd() const { return fd_; }
    const QString& name() const { return name_; }
    bool terminal() const { return terminal_; }

private:
    int fd_;
    QString name_;
    bool terminal_;
    std::string pending_;
};

// Writes "ktb: ", the text and a line feed on the standard error, its control characters shown escaped when
// that is a terminal; a failure to write there is let go.
void print_error(const QString& text);

} // namespace ktb::cli
