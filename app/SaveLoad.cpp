// Saving the window's contents into a channel settings file and loading them back.
#include "app/FProfile.h"

void TProfileForm::Button3Click(QObject* /*Sender*/) {}
void TProfileForm::Button4Click(QObject* /*Sender*/) {}
