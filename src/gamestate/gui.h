// Script GUI windows.
#pragma once

void GUIupdate();
