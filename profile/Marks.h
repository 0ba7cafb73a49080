// The words of IRC's rules as the user reads them: the warning on a channel name that a server
// would cut or clients send differently, the warning on a start message longer than one line, and
// why a typed name cannot be a channel. UTF-8, empty when there is nothing to say.
#pragma once

#include <string>
#include <string_view>

#include "profile/IrcRules.h"

namespace profile {

// True where the chat client reads value changed: it takes the blanks and tabs off both ends and
// one pair of quotes (" or ') around the whole. The file holds the value as typed.
bool ClientStrips(std::u16string_view value);
// What the mark says of such a value.
std::string ClientStripsText();

// The tool tip of an entry of the channel list in the chosen encoding.
std::string ChannelMarkText(std::u16string_view name, irc::TEncoding encoding);
// Whether that entry has a mark at all, exactly when ChannelMarkText has words for it; found
// without putting the words together.
bool ChannelMarked(std::u16string_view name, irc::TEncoding encoding);
// The same of a name as the file holds it, in code page 932, decoded only where it must be.
bool ChannelMarkedCp932(std::string_view name, irc::TEncoding encoding);
// The tool tip of the start message's field. An empty channel stands for no start channel.
std::string StartMessageMarkText(std::u16string_view channel, std::u16string_view message,
                                 irc::TEncoding encoding);
// Why name cannot be added, naming the character.
std::string RefusalText(std::u16string_view name);

}  // namespace profile
