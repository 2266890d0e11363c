#pragma once
// Where account-recovery mails go: files in a folder, or an SMTP relay.

#include <string>

#include "config.h"

namespace srv {

struct Mail {
  std::string to;
  std::string subject;
  std::string body;
};

class Outbox {
 public:
  explicit Outbox(const Config& c) : folder_(c.outbox), smtp_(c.smtp), from_(c.mailFrom) {}
  /// Delivers the mail; false (and a log line without the body) on failure.
  bool send(const Mail& mail);
  bool configured() const { return !folder_.empty() || !smtp_.empty(); }

 private:
  bool toFolder(const std::string& text);
  bool toSmtp(const Mail& mail, const std::string& text);
  std::string folder_, smtp_, from_;
};

}  // namespace srv
