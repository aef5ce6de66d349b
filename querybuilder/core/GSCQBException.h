// Every error of the query builder: a message for the user.
#pragma once

#include "foundation/BRNException.h"

class EGSCQBException : public EBRNException {
public:
    using EBRNException::EBRNException;
};
