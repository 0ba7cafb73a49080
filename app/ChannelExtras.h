// The texts of the channel list's marks, the start message's mark and a refused channel name.
#pragma once

#include <QString>

#include "profile/IrcRules.h"

namespace app {

// The tool tip of an entry of the channel list in the chosen encoding; empty when the name
// needs no warning.
QString ChannelMarkText(const QString& name, irc::TEncoding encoding);
// The tool tip of the start message's field; empty when the line fits. An empty channel stands
// for no start channel.
QString StartMessageMarkText(const QString& channel, const QString& message,
                             irc::TEncoding encoding);
// Why a channel name cannot be added, naming the character; empty when it can.
QString RefusalText(const QString& name);

}  // namespace app
