#pragma once

#include <string>
#include <vector>

// `wordcapture recognize IMAGE…`: each picture goes through the same steps as
// on the capture screen (reduction, JPEG and Base64, the signed request) and
// the outcome is printed with the recognised lines.
// Exit status: 0 all recognised, 1 a recognition failed, 2 a picture could not be read.
int runRecognize(const std::vector<std::string>& imagePaths);
