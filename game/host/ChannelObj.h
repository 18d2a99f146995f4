/*
 * Carries one snapshot of the channel settings from the receiver to a consumer.
 * ClientIdeMessage::channel() builds it afresh for each answer, so a later answer changes the
 * receiver's fields but not a record already handed out.
 */
#pragma once
// The channel settings handed to every channel consumer: an immutable record built from the
// receiver's last stored values.
#include <string>

#include "game/host/Channel.h"
#include "game/host/Platform.h"

namespace game {

class ChannelObj {
 public:
  // Seven bools stand in a row, so two swapped arguments still compile. The caller must keep this
  // order, with showLogout before showExit.
  ChannelObj(Channel initChannel, Platform platform, std::string mail, bool moreGames, bool ysclBtn, bool showMail,
             bool showAdIcon, bool showLogout, bool showExit, bool showSideCard)
      : initChannel_(initChannel),
        mail_(std::move(mail)),
        moreGames_(moreGames),
        ysclBtn_(ysclBtn),
        showMail_(showMail),
        showAdIcon_(showAdIcon),
        showLogout_(showLogout),
        showExit_(showExit),
        showSideCard_(showSideCard),
        platform_(platform) {}

  Channel initChannel() const { return initChannel_; }
  const std::string& mail() const { return mail_; }
  bool moreGames() const { return moreGames_; }
  bool ysclBtn() const { return ysclBtn_; }
  bool showMail() const { return showMail_; }
  bool showAdIcon() const { return showAdIcon_; }
  bool showLogout() const { return showLogout_; }
  bool showExit() const { return showExit_; }
  bool showSideCard() const { return showSideCard_; }
  Platform platform() const { return platform_; }

  // Compares member by member, so two records are equal only when the mail text matches too.
  bool operator==(const ChannelObj&) const = default;

 private:
  Channel initChannel_;
  std::string mail_;
  bool moreGames_;
  bool ysclBtn_;
  bool showMail_;
  bool showAdIcon_;
  bool showLogout_;
  bool showExit_;
  bool showSideCard_;
  Platform platform_;
};

}  // namespace game
