// Operator-precedence compiler and stack evaluator for table formulas.
// A formula comes from a data file, so nothing it says can make either one
// hang, crash or touch memory outside its buffers: powers use repeated
// squaring (the same wrapped result in at most 32 steps), division by 0 and
// INT_MIN / -1 have defined results, and stacks are bounded both ways.
#include "util/formula.h"

#include <cctype>
#include <cstring>

namespace
{
// Turns formula text into stack byte code and runs that code on 32-bit integers. FormulaCompile
// scans the text once, writing operands as they come and holding operators on the Compiler's stack
// until their operands are complete. The numeric order of the operator opcodes doubles as their
// precedence, so renumbering them changes how formulas parse. FormulaEvaluate walks the bytes with
// its own value stack and asks callbacks for names and functions. The compiler also runs the
// evaluator on its own output to fold formulas that need no callback.
std::int32_t sWrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

// Squares the base once per bit of the exponent and multiplies in the powers whose bit is set: 3^5
// has bits 101, so 3 * 81 = 243. Unsigned arithmetic makes overflow wrap instead of being
// undefined. Zero and negative exponents give 1.
std::int32_t sPower(std::int32_t a, std::int32_t b)
{
    if (b <= 0)
        return 1;
    std::uint32_t base = static_cast<std::uint32_t>(a), result = 1;
    for (std::uint32_t e = static_cast<std::uint32_t>(b); e; e >>= 1)
    {
        if (e & 1)
            result *= base;
        base *= base;
    }
    return static_cast<std::int32_t>(result);
}

std::int32_t sDivide(std::int32_t a, std::int32_t b)
{
    if (b == 0)
        return 0;
    // INT_MIN / -1 does not fit in 32 bits and is undefined as a plain division; negating in 64
    // bits and wrapping gives INT_MIN back. Other quotients round toward zero, so -7 / 2 is -3.
    if (b == -1)
        return sWrap(-std::int64_t(a));
    return a / b;
}

struct Operator
{
    std::uint8_t opcode; // 1 function call, 2 open parenthesis, else the operator's opcode
    std::int32_t operand;
};

// Holds the output position and the operators still waiting. Once failed is set it stays set and
// the emit functions write nothing more. Each write to out is preceded by a room test, so pos
// never passes size.
struct Compiler
{
    std::uint8_t* out;
    std::int32_t size;
    std::int32_t pos = 0;
    int depth = 0; // operands available to the next operator
    bool failed = false;
    bool emittedAny = false;
    // Set when the result depends on a run-time callback, which rules out folding.
    bool sawNameOrCall = false;
    Operator stack[FORMULA_STACK_SIZE];
    int top = 0;
    FormulaArity arity;

    // The wide flag asks for one byte beyond those being written: a 3-byte constant at position 0
    // needs a size of at least 4.
    bool room(int bytes, bool wide) { return pos + bytes + (wide ? 1 : 0) <= size; }

    // Picks the shortest form that holds the signed value, low byte first as readSigned expects.
    // The value 200 is outside -128 to 127, so it takes three bytes: op16, 0xC8, 0x00.
    void emitValue(std::int32_t v, std::uint8_t op8, std::uint8_t op16, std::uint8_t op32)
    {
        if (failed)
            return;
        if (v >= -128 && v <= 127)
        {
            if (!room(2, false))
                return fail();
            out[pos++] = op8;
            out[pos++] = static_cast<std::uint8_t>(v);
        }
        else if (v >= -32768 && v <= 32767)
        {
            if (!room(3, true))
                return fail();
            out[pos++] = op16;
            out[pos++] = static_cast<std::uint8_t>(v);
            out[pos++] = static_cast<std::uint8_t>(v >> 8);
        }
        else
        {
            if (!room(5, true))
                return fail();
            out[pos++] = op32;
            for (int i = 0; i < 4; ++i)
                out[pos++] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
        }
        ++depth;
        emittedAny = true;
    }

    void fail() { failed = true; }

    // Gives the number of operands the entry consumes. A parenthesis left open is written as a
    // stop, which takes none.
    int need(const Operator& op) const
    {
        if (op.opcode == FORMULA_CALL)
            return arity ? arity(op.operand) : 2;
        if (op.opcode == FORMULA_STOP)
            return 0;
        if (op.opcode == FORMULA_NEG)
            return 1;
        if (op.opcode == FORMULA_SELECT)
            return 3;
        return 2;
    }

    void emitOperator(const Operator& op)
    {
        if (failed)
            return;
        int n = need(op);
        // Catches a missing operand at compile time: "1+" reaches the addition with depth 1 where
        // 2 are needed, and the whole formula fails.
        if (depth < n)
            return fail();
        int bytes = op.opcode == FORMULA_CALL ? 2 : 1;
        if (!room(bytes, false))
            return fail();
        out[pos++] = op.opcode;
        if (op.opcode == FORMULA_CALL)
            out[pos++] = static_cast<std::uint8_t>(op.operand);
        // The operator's n operands are replaced by one result, so for "2*3" the depth goes from 2
        // to 1.
        depth = depth - n + 1;
        emittedAny = true;
    }

    void push(std::uint8_t opcode, std::int32_t operand)
    {
        if (top == FORMULA_STACK_SIZE)
            return fail();
        stack[top++] = {opcode, operand};
    }

    // Pops and emits while the top entry's opcode lies in [lo, hi]; calls and parentheses stop it.
    void popRange(std::uint8_t lo, std::uint8_t hi)
    {
        // Including the operator's own opcode in the range makes equal operators group to the
        // left: "8-3-2" is 3 and "2^3^2" is 64. The entry is passed by reference after top drops,
        // which works because emitOperator does not push.
        while (!failed && top > 0 && stack[top - 1].opcode >= lo && stack[top - 1].opcode <= hi)
            emitOperator(stack[--top]);
    }

    // Reports just the top entry, for the name lookup. For x in "f(x)" that is the call and its
    // function index; in "f(1+x)" it is the addition, with operand 0.
    void enclosing(int* opcode, int* operand) const
    {
        if (top == 0)
        {
            *opcode = 0;
            *operand = 0;
            return;
        }
        *opcode = stack[top - 1].opcode;
        *operand = stack[top - 1].opcode == FORMULA_CALL ? stack[top - 1].operand : 0;
    }
};

// The character functions are undefined for negative values other than EOF, so a plain char must
// go through unsigned char first.
bool sIsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool sIsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
bool sIsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Copies at most FORMULA_NAME_MAX characters; the rest of a longer name is skipped.
void sStore(char* name, int* length, char c)
{
    // Name buffers hold FORMULA_NAME_MAX + 1 bytes, which leaves room for the terminator the
    // caller adds.
    if (*length < FORMULA_NAME_MAX)
        name[(*length)++] = c;
}
} // namespace

std::int32_t FormulaEvaluate(const std::uint8_t* code, std::int32_t length, FormulaNameValue names,
                             const FormulaFunction* functions, std::int32_t functionCount, void* context)
{
    if (!code || length < 1)
        return 0;
    std::int32_t stack[FORMULA_STACK_SIZE];
    int sp = 0;
    // Pushing on a full stack drops the value and popping an empty one gives 0, so malformed code
    // cannot move sp outside the array.
    auto push = [&](std::int32_t v)
    {
        if (sp < FORMULA_STACK_SIZE)
            stack[sp++] = v;
    };
    auto pop = [&]() -> std::int32_t { return sp > 0 ? stack[--sp] : 0; };
    // A multi-byte operand must lie wholly inside the code, not only its first byte.
    auto fits = [&](std::int32_t at, int bytes) { return at + bytes <= length; };
    // Joins the bytes low first, then narrows to the operand's width so the sign extends: the
    // single byte 0xFE gives -2. The caller must have checked the range with fits.
    auto readSigned = [&](std::int32_t at, int bytes) -> std::int32_t
    {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint32_t(code[at + i]) << (8 * i);
        if (bytes == 1)
            return static_cast<std::int8_t>(v);
        if (bytes == 2)
            return static_cast<std::int16_t>(v);
        return static_cast<std::int32_t>(v);
    };

    std::int32_t pos = 0;
    // There are no jumps and each pass consumes at least the opcode, so the loop ends after at
    // most length passes.
    while (pos < length)
    {
        std::uint8_t op = code[pos++];
        switch (op)
        {
        case FORMULA_CALL:
        {
            if (!fits(pos, 1))
                return 0;
            std::uint8_t index = code[pos++];
            // The bound of 3 on the argument count keeps the loop below inside args. An entry that
            // fails these tests yields 0.
            if (functions && index < functionCount && functions[index].function &&
                functions[index].argumentCount >= 0 && functions[index].argumentCount <= 3)
            {
                std::int32_t args[3] = {0, 0, 0};
                // The last argument is on top of the stack, so filling from the end puts the first
                // written argument in args[0]. Unused places stay 0.
                for (int i = functions[index].argumentCount - 1; i >= 0; --i)
                    args[i] = pop();
                push(functions[index].function(args[0], args[1], args[2], context));
            }
            else
            {
                push(0);
            }
            break;
        }
        case FORMULA_NAME8:
        case FORMULA_NAME16:
        case FORMULA_NAME32:
        {
            int bytes = op == FORMULA_NAME8 ? 1 : op == FORMULA_NAME16 ? 2 : 4;
            if (!names || !fits(pos, bytes))
                return 0;
            // One-byte name ids are read unsigned, 0 to 255, unlike one-byte constants and the
            // wider ids, which are signed.
            std::int32_t id = op == FORMULA_NAME8 ? code[pos] : readSigned(pos, bytes);
            pos += bytes;
            push(names(id, context));
            break;
        }
        case FORMULA_CONST8:
        case FORMULA_CONST16:
        case FORMULA_CONST32:
        {
            int bytes = op == FORMULA_CONST8 ? 1 : op == FORMULA_CONST16 ? 2 : 4;
            if (!fits(pos, bytes))
                return 0;
            push(readSigned(pos, bytes));
            pos += bytes;
            break;
        }
        case FORMULA_LT:
        case FORMULA_GT:
        case FORMULA_LE:
        case FORMULA_GE:
        case FORMULA_EQ:
        case FORMULA_NE:
        case FORMULA_ADD:
        case FORMULA_SUB:
        case FORMULA_MUL:
        case FORMULA_DIV:
        case FORMULA_POW:
        {
            // The right operand was pushed last, so b must be popped before a: "7-2" leaves 2 on
            // top and computes 7 - 2.
            std::int32_t b = pop(), a = pop(), r = 0;
            switch (op)
            {
            case FORMULA_LT:
                r = a < b;
                break;
            case FORMULA_GT:
                r = a > b;
                break;
            case FORMULA_LE:
                r = a <= b;
                break;
            case FORMULA_GE:
                r = a >= b;
                break;
            case FORMULA_EQ:
                r = a == b;
                break;
            case FORMULA_NE:
                r = a != b;
                break;
            case FORMULA_ADD:
                // Computing in 64 bits avoids undefined signed overflow before the wrap:
                // 2147483647 + 1 becomes -2147483648.
                r = sWrap(std::int64_t(a) + b);
                break;
            case FORMULA_SUB:
                r = sWrap(std::int64_t(a) - b);
                break;
            case FORMULA_MUL:
                r = sWrap(std::int64_t(a) * b);
                break;
            case FORMULA_DIV:
                r = sDivide(a, b);
                break;
            default:
                r = sPower(a, b);
                break;
            }
            push(r);
            break;
        }
        case FORMULA_NEG:
            push(sWrap(-std::int64_t(pop())));
            break;
        case FORMULA_SELECT:
        {
            // Both choices have already been computed by now, so name and function callbacks in
            // the unused one have run as well.
            std::int32_t c = pop(), b = pop(), a = pop();
            push(a ? b : c);
            break;
        }
        default: // 0, 2, 3 and anything above 22 end the evaluation
            return pop();
        }
    }
    // Code that runs out without an ending opcode gives 0, whatever is on the stack.
    return 0;
}

// Works in one pass over the text. For "2+3*4" the addition waits while the multiplication is
// stacked above it, and the end pops both, giving 7 2 7 3 7 4 18 16 0. With no names or calls this
// is folded to 7 14 0, and 3 is returned.
int FormulaCompile(const char* text, std::uint8_t* output, std::int32_t outputSize,
                   FormulaFunctionLookup functions, FormulaArity arity, FormulaNameLookup names)
{
    if (!output || outputSize < 1)
        return 0;
    // Written before the callbacks are checked, so a refused call still leaves an empty formula
    // that evaluates to 0.
    output[0] = 0;
    if (!text || !functions || !names)
        return 0;
    Compiler c{};
    c.out = output;
    c.size = outputSize;
    c.arity = arity;
    // Tells a subtraction from a sign. In "3--2" the first minus follows an operand and subtracts;
    // it clears the flag, so the second negates and the result is 5.
    bool operandSeen = false;
    char name[FORMULA_NAME_MAX + 1];
    const char* p = text;

    // Looks the name up and emits it as a constant or as an id to resolve at run time. An unknown
    // name becomes the constant 0 and compilation goes on, except when forceConstant is set, where
    // it sets stop and emits nothing.
    auto emitName = [&](const char* n, bool forceConstant, bool* stop)
    {
        int isConstant = 0, opcode = 0, operand = 0;
        c.enclosing(&opcode, &operand);
        int value = names(n, &isConstant, opcode, operand);
        if (forceConstant)
        {
            if (value < 0)
            {
                *stop = true; // an unknown constant name ends the text
                return;
            }
            c.emitValue(value, FORMULA_CONST8, FORMULA_CONST16, FORMULA_CONST32);
        }
        else if (value < 0)
            c.emitValue(0, FORMULA_CONST8, FORMULA_CONST16, FORMULA_CONST32);
        else if (isConstant)
            c.emitValue(value, FORMULA_CONST8, FORMULA_CONST16, FORMULA_CONST32);
        else
        {
            c.emitValue(value, FORMULA_NAME8, FORMULA_NAME16, FORMULA_NAME32);
            c.sawNameOrCall = true;
        }
        operandSeen = true;
    };
    auto pushOperator = [&](std::uint8_t opcode, std::uint8_t popLo, std::uint8_t popHi)
    {
        // Waiting operators that bind at least as tightly must be written first, because their
        // right operand is now complete.
        c.popRange(popLo, popHi);
        c.push(opcode, 0);
        if (opcode != FORMULA_SELECT)
            operandSeen = false;
    };

    while (*p && !c.failed)
    {
        char ch = *p;
        if (sIsSpace(ch) || ch == '"')
        {
            ++p;
            continue;
        }
        if (ch >= '0' && ch <= '9')
        {
            // Unsigned accumulation lets long numbers wrap: 4294967295 becomes -1 and 4294967296
            // becomes 0.
            std::uint32_t v = 0;
            while (*p >= '0' && *p <= '9')
                v = v * 10 + static_cast<std::uint32_t>(*p++ - '0');
            c.emitValue(static_cast<std::int32_t>(v), FORMULA_CONST8, FORMULA_CONST16, FORMULA_CONST32);
            operandSeen = true;
            continue;
        }
        if (sIsLetter(ch))
        {
            int n = 0;
            while (sIsAlnum(*p))
                sStore(name, &n, *p++);
            name[n] = '\0';
            const char* after = p;
            while (sIsSpace(*after))
                ++after;
            p = after;
            // Functions are looked up only when a parenthesis follows, with spaces allowed
            // between. If none is found, the word is treated as a name and the parenthesis is
            // handled by the next pass.
            int index = *after == '(' ? functions(name) : -1;
            if (index >= 0)
            {
                p = after + 1;
                // The call entry also stands for its opening parenthesis, which has just been
                // skipped, so the closing one finds it on the stack. The index is cut to the
                // single byte that emitOperator writes.
                c.push(FORMULA_CALL, index & 0xFF);
                c.sawNameOrCall = true;
                operandSeen = true;
                continue;
            }
            bool stop = false;
            emitName(name, false, &stop);
            continue;
        }
        if (ch == '\'')
        {
            ++p;
            int n = 0;
            if (*p)
                sStore(name, &n, *p++); // the first character always belongs to the name
            // Without a closing quote the name runs to the end of the text.
            while (*p && *p != '\'')
                sStore(name, &n, *p++);
            if (*p == '\'')
                ++p;
            name[n] = '\0';
            bool stop = false;
            emitName(name, false, &stop);
            continue;
        }
        if (ch == '.')
        {
            ++p;
            if (!*p)
                break;
            int n = 0;
            sStore(name, &n, *p++);
            while (sIsAlnum(*p))
                sStore(name, &n, *p++);
            name[n] = '\0';
            bool stop = false;
            emitName(name, true, &stop);
            if (stop)
                break;
            continue;
        }
        ++p;
        switch (ch)
        {
        case '(':
            c.push(FORMULA_STOP, 0);
            break;
        case ')':
        {
            // Writes the operators inside the parentheses and stops at the opener, which is then
            // removed. A plain parenthesis leaves no code, while a call is written here, after its
            // arguments.
            while (c.top > 0 && c.stack[c.top - 1].opcode != FORMULA_STOP &&
                   c.stack[c.top - 1].opcode != FORMULA_CALL)
                c.emitOperator(c.stack[--c.top]);
            if (c.top == 0)
            {
                c.fail();
                break;
            }
            Operator open = c.stack[--c.top];
            if (open.opcode == FORMULA_CALL)
                c.emitOperator(open);
            break;
        }
        case ',':
            // Finishes the current argument but leaves the call on the stack: "f(1+2,3)" becomes
            // 1, 2, add, 3, call.
            while (c.top > 0 && c.stack[c.top - 1].opcode != FORMULA_STOP &&
                   c.stack[c.top - 1].opcode != FORMULA_CALL)
                c.emitOperator(c.stack[--c.top]);
            break;
        case ':':
            break;
        case '?':
            pushOperator(FORMULA_SELECT, FORMULA_SELECT, FORMULA_SELECT);
            break;
        case '+':
            pushOperator(FORMULA_ADD, FORMULA_ADD, FORMULA_SELECT);
            break;
        case '-':
            if (operandSeen)
                pushOperator(FORMULA_SUB, FORMULA_ADD, FORMULA_SELECT);
            else
                pushOperator(FORMULA_NEG, FORMULA_NEG, FORMULA_SELECT);
            break;
        case '*':
            pushOperator(FORMULA_MUL, FORMULA_MUL, FORMULA_SELECT);
            break;
        case '/':
            pushOperator(FORMULA_DIV, FORMULA_MUL, FORMULA_SELECT);
            break;
        case '^':
            pushOperator(FORMULA_POW, FORMULA_POW, FORMULA_SELECT);
            break;
        case '<':
        case '>':
        {
            bool orEqual = *p == '=';
            if (orEqual)
                ++p;
            std::uint8_t op =
                ch == '<' ? (orEqual ? FORMULA_LE : FORMULA_LT) : (orEqual ? FORMULA_GE : FORMULA_GT);
            pushOperator(op, FORMULA_LT, FORMULA_SELECT);
            break;
        }
        case '=':
        case '!':
            if (*p != '=')
            {
                // A lone '=' or '!' ends the text without failing, so "5=3" compiles to just 5.
                p = "";
                break;
            }
            ++p;
            pushOperator(ch == '=' ? FORMULA_EQ : FORMULA_NE, FORMULA_LT, FORMULA_SELECT);
            break;
        default:
            p = ""; // any other character ends the text
            break;
        }
    }

    // At the end: unclosed '(' become stops; an unclosed call and everything below it are dropped.
    while (!c.failed && c.top > 0 && c.stack[c.top - 1].opcode != FORMULA_CALL)
        c.emitOperator(c.stack[--c.top]);
    // Blank text fails here because nothing was emitted. Output already written is voided by
    // clearing the first byte.
    if (c.failed || !c.emittedAny || !c.room(1, false))
    {
        output[0] = 0;
        return 0;
    }
    output[c.pos++] = FORMULA_END;

    if (!c.sawNameOrCall)
    {
        // Null callbacks suffice because the code holds no name or call. The value is fully
        // computed before the constant overwrites the same buffer.
        std::int32_t value = FormulaEvaluate(output, c.pos, nullptr, nullptr, 0, nullptr);
        Compiler folded{};
        folded.out = output;
        folded.size = outputSize;
        folded.emitValue(value, FORMULA_CONST8, FORMULA_CONST16, FORMULA_CONST32);
        if (folded.failed || !folded.room(1, false))
        {
            output[0] = 0;
            return 0;
        }
        output[folded.pos++] = FORMULA_END;
        return folded.pos;
    }
    return c.pos;
}

std::int32_t FormulaStubReturnZero() { return 0; }
