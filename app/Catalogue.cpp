// Placeholder until the server catalogue lands.
#include <QComboBox>

#include "app/FProfile.h"

void TProfileForm::LoadServerCatalogue() {}
std::string TProfileForm::ServersFolder() const {
  return {};
}
void TProfileForm::ComboBox1Change(QObject* /*Sender*/) {}
