// afxcoll_impl.h - the collection classes of our class-library stand-in, included by afx.h:
// the templates CArray, CList and CMap (also reached through afxtempl.h), the typed pointer
// wrappers and the named collections (CStringArray, CPtrArray, CDWordArray, CUIntArray,
// CObArray, CWordArray, CByteArray, CPtrList, CObList, CStringList, CMapStringToPtr, ...).
// Arrays keep their elements in a std::vector, lists and maps in nodes whose addresses are
// the POSITION values; no element type is ever moved through raw memory.
#ifndef TB_AFXCOLL_IMPL_H
#define TB_AFXCOLL_IMPL_H

#include <map>
#include <vector>

// Hash-table size hints of the original collections are accepted and ignored.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() {}
  INT_PTR GetSize() const { return (INT_PTR)m_v.size(); }
  INT_PTR GetCount() const { return (INT_PTR)m_v.size(); }
  BOOL IsEmpty() const { return m_v.empty(); }
  // Gives -1 for an empty array, so a loop up to and including this bound runs zero times.
  INT_PTR GetUpperBound() const { return (INT_PTR)m_v.size() - 1; }
  void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1) {
    (void)nGrowBy;
    // A negative size counts as 0. Added elements are value-initialized, so numbers are 0 and
    // pointers null; shrinking destroys the elements past the new end.
    m_v.resize(nNewSize < 0 ? 0 : (size_t)nNewSize);
  }
  void FreeExtra() { m_v.shrink_to_fit(); }
  void RemoveAll() { m_v.clear(); }
  // Nothing checks the index here or in the other direct accessors, so it must lie between 0 and
  // GetUpperBound(). The returned reference goes stale once the array grows.
  const TYPE& GetAt(INT_PTR nIndex) const { return m_v[(size_t)nIndex]; }
  TYPE& GetAt(INT_PTR nIndex) { return m_v[(size_t)nIndex]; }
  void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_v[(size_t)nIndex] = newElement; }
  TYPE& ElementAt(INT_PTR nIndex) { return m_v[(size_t)nIndex]; }
  const TYPE& ElementAt(INT_PTR nIndex) const { return m_v[(size_t)nIndex]; }
  // An empty array gives null. The pointer holds only until a call changes the array's size.
  const TYPE* GetData() const { return m_v.empty() ? nullptr : m_v.data(); }
  TYPE* GetData() { return m_v.empty() ? nullptr : m_v.data(); }
  void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement) {
    // Fills any gap with default elements: on an array of 2, index 5 resizes to 6 and leaves
    // elements 2 to 4 at their defaults. The index must not be negative.
    if ((size_t)nIndex >= m_v.size()) m_v.resize((size_t)nIndex + 1);
    m_v[(size_t)nIndex] = newElement;
  }
  INT_PTR Add(ARG_TYPE newElement) {
    m_v.push_back(newElement);
    return (INT_PTR)m_v.size() - 1;
  }
  INT_PTR Append(const CArray& src) {
    // The old count is also the index of the first appended element, which is what the caller gets
    // back.
    INT_PTR n = GetSize();
    if (&src == this) {
      // A vector may not insert a range of its own elements into itself, so appending an array to
      // itself goes through a copy.
      std::vector<TYPE> copy = m_v;
      m_v.insert(m_v.end(), copy.begin(), copy.end());
    } else {
      m_v.insert(m_v.end(), src.m_v.begin(), src.m_v.end());
    }
    return n;
  }
  void Copy(const CArray& src) {
    if (&src != this) m_v = src.m_v;
  }
  // The const form returns a copy, while the other returns a reference that can be assigned
  // through.
  TYPE operator[](INT_PTR nIndex) const { return m_v[(size_t)nIndex]; }
  TYPE& operator[](INT_PTR nIndex) { return m_v[(size_t)nIndex]; }
  void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1) {
    if (nCount <= 0) return;
    TYPE value = newElement;  // may refer into the array itself
    // Past the end, the array is first padded so that the new elements land exactly at nIndex.
    // With size 2, InsertAt(4, x, 2) resizes to 4 and then adds x at 4 and 5.
    if ((size_t)nIndex >= m_v.size()) {
      m_v.resize((size_t)nIndex);
      m_v.insert(m_v.end(), (size_t)nCount, value);
    } else {
      m_v.insert(m_v.begin() + nIndex, (size_t)nCount, value);
    }
  }
  void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray) {
    if (!pNewArray || pNewArray->IsEmpty()) return;
    // The copy allows pNewArray to be this same array.
    std::vector<TYPE> copy = pNewArray->m_v;
    if ((size_t)nStartIndex > m_v.size()) m_v.resize((size_t)nStartIndex);
    m_v.insert(m_v.begin() + nStartIndex, copy.begin(), copy.end());
  }
  void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1) {
    // A start outside the array or a count below 1 is ignored without any report.
    if (nIndex < 0 || nCount <= 0 || (size_t)nIndex >= m_v.size()) return;
    size_t end = (size_t)nIndex + (size_t)nCount;
    // A count reaching past the end is cut: with 5 elements, RemoveAt(3, 10) lowers end from 13 to
    // 5 and removes elements 3 and 4.
    if (end > m_v.size()) end = m_v.size();
    m_v.erase(m_v.begin() + nIndex, m_v.begin() + (ptrdiff_t)end);
  }

 protected:
  std::vector<TYPE> m_v;
};

// Doubly linked list in which a position stays valid until its own node is removed, whatever is
// added or removed around it.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  // Deriving from __POSITION lets a node pointer serve as a POSITION and be turned back with
  // static_cast.
  struct CNode : __POSITION {
    CNode* pNext;
    CNode* pPrev;
    TYPE data;
  };

 public:
  explicit CList(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
  ~CList() override { RemoveAll(); }
  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0; }
  // The list must not be empty here, nor in GetTail, RemoveHead and RemoveTail; test IsEmpty
  // first.
  TYPE& GetHead() { return m_pHead->data; }
  const TYPE& GetHead() const { return m_pHead->data; }
  TYPE& GetTail() { return m_pTail->data; }
  const TYPE& GetTail() const { return m_pTail->data; }
  TYPE RemoveHead() {
    CNode* p = m_pHead;
    // The value is copied out because Unlink deletes the node that holds it.
    TYPE ret = p->data;
    Unlink(p);
    return ret;
  }
  TYPE RemoveTail() {
    CNode* p = m_pTail;
    TYPE ret = p->data;
    Unlink(p);
    return ret;
  }
  POSITION AddHead(ARG_TYPE newElement) { return InsertNode(nullptr, m_pHead, newElement); }
  POSITION AddTail(ARG_TYPE newElement) { return InsertNode(m_pTail, nullptr, newElement); }
  void AddHead(CList* pNewList) {
    // Walks the source from tail to head so its order survives: adding [1, 2] in front of [3]
    // gives [1, 2, 3]. The source keeps its elements.
    for (POSITION pos = pNewList->GetTailPosition(); pos;) AddHead(pNewList->GetPrev(pos));
  }
  void AddTail(CList* pNewList) {
    for (POSITION pos = pNewList->GetHeadPosition(); pos;) AddTail(pNewList->GetNext(pos));
  }
  void RemoveAll() {
    while (m_pHead) Unlink(m_pHead);
  }
  POSITION GetHeadPosition() const { return m_pHead; }
  POSITION GetTailPosition() const { return m_pTail; }
  // Returns the element at rPosition and then moves on, leaving null after the last. The position
  // must not be null on entry. To remove the current element in a loop, save its position before
  // this call.
  TYPE& GetNext(POSITION& rPosition) {
    CNode* p = static_cast<CNode*>(rPosition);
    rPosition = p->pNext;
    return p->data;
  }
  const TYPE& GetNext(POSITION& rPosition) const {
    CNode* p = static_cast<CNode*>(rPosition);
    rPosition = p->pNext;
    return p->data;
  }
  TYPE& GetPrev(POSITION& rPosition) {
    CNode* p = static_cast<CNode*>(rPosition);
    rPosition = p->pPrev;
    return p->data;
  }
  const TYPE& GetPrev(POSITION& rPosition) const {
    CNode* p = static_cast<CNode*>(rPosition);
    rPosition = p->pPrev;
    return p->data;
  }
  TYPE& GetAt(POSITION position) { return static_cast<CNode*>(position)->data; }
  const TYPE& GetAt(POSITION position) const { return static_cast<CNode*>(position)->data; }
  void SetAt(POSITION pos, ARG_TYPE newElement) { static_cast<CNode*>(pos)->data = newElement; }
  void RemoveAt(POSITION position) { Unlink(static_cast<CNode*>(position)); }
  POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
    // A null position means the front of the list; InsertAfter treats it as the end.
    if (!position) return AddHead(newElement);
    CNode* p = static_cast<CNode*>(position);
    return InsertNode(p->pPrev, p, newElement);
  }
  POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
    if (!position) return AddTail(newElement);
    CNode* p = static_cast<CNode*>(position);
    return InsertNode(p, p->pNext, newElement);
  }
  POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
    // The search starts after startAfter, so passing the last hit finds the next equal element. It
    // is linear and needs == on the element type.
    CNode* p = startAfter ? static_cast<CNode*>(startAfter)->pNext : m_pHead;
    for (; p; p = p->pNext)
      if (p->data == searchValue) return p;
    return nullptr;
  }
  POSITION FindIndex(INT_PTR nIndex) const {
    // An index out of range gives null. Otherwise nIndex links are followed from the head, so the
    // cost grows with the index.
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* p = m_pHead;
    while (nIndex--) p = p->pNext;
    return p;
  }

 protected:
  CNode* m_pHead = nullptr;
  CNode* m_pTail = nullptr;
  // Changed only in InsertNode and Unlink, which the adding and removing members go through, so it
  // stays in step with the links.
  INT_PTR m_nCount = 0;

 private:
  POSITION InsertNode(CNode* pPrev, CNode* pNext, ARG_TYPE value) {
    CNode* p = new CNode;
    p->data = value;
    p->pPrev = pPrev;
    p->pNext = pNext;
    // A null neighbour means the new node is that end of the list. In an empty list both are null,
    // so the node becomes head and tail together.
    if (pPrev) pPrev->pNext = p; else m_pHead = p;
    if (pNext) pNext->pPrev = p; else m_pTail = p;
    ++m_nCount;
    return p;
  }
  void Unlink(CNode* p) {
    // Both neighbours, or the end pointers, are joined past the node before it is deleted.
    // Removing the last remaining node leaves head and tail null.
    if (p->pPrev) p->pPrev->pNext = p->pNext; else m_pHead = p->pNext;
    if (p->pNext) p->pNext->pPrev = p->pPrev; else m_pTail = p->pPrev;
    --m_nCount;
    delete p;
  }
};

// Maps keep a std::map for look-up plus a list of nodes in insertion order, so iteration
// with GetStartPosition/GetNextAssoc is stable while elements are looked up or changed.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
  struct CAssoc : __POSITION {
    CAssoc* pNext;
    CAssoc* pPrev;
    KEY key;
    VALUE value;
  };

 public:
  explicit CMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
  ~CMap() override { RemoveAll(); }
  INT_PTR GetCount() const { return (INT_PTR)m_index.size(); }
  INT_PTR GetSize() const { return (INT_PTR)m_index.size(); }
  BOOL IsEmpty() const { return m_index.empty(); }
  BOOL Lookup(ARG_KEY key, VALUE& rValue) const {
    // The argument is converted to KEY first, so a C string is compared as a CString, by content.
    // On a miss rValue keeps its old value.
    auto it = m_index.find(KEY(key));
    if (it == m_index.end()) return FALSE;
    rValue = it->second->value;
    return TRUE;
  }
  // An unknown key is added with a default value, so reading this way can grow the map; use Lookup
  // to test for a key. SetAt relies on this to add or replace.
  VALUE& operator[](ARG_KEY key) {
    KEY k(key);
    auto it = m_index.find(k);
    if (it != m_index.end()) return it->second->value;
    CAssoc* p = new CAssoc;
    p->key = k;
    p->value = VALUE();
    p->pNext = nullptr;
    p->pPrev = m_pTail;
    // New entries go at the tail, which gives the insertion order. Changing the value of an
    // existing key does not move it.
    if (m_pTail) m_pTail->pNext = p; else m_pHead = p;
    m_pTail = p;
    m_index[k] = p;
    return p->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  BOOL RemoveKey(ARG_KEY key) {
    auto it = m_index.find(KEY(key));
    if (it == m_index.end()) return FALSE;
    // The node pointer is taken before the index entry is erased, because erasing makes the
    // iterator invalid. A POSITION for this entry is dead afterwards, so a loop must advance
    // before removing.
    CAssoc* p = it->second;
    m_index.erase(it);
    if (p->pPrev) p->pPrev->pNext = p->pNext; else m_pHead = p->pNext;
    if (p->pNext) p->pNext->pPrev = p->pPrev; else m_pTail = p->pPrev;
    delete p;
    return TRUE;
  }
  void RemoveAll() {
    m_index.clear();
    while (m_pHead) {
      // The next link is read before the node holding it is deleted.
      CAssoc* n = m_pHead->pNext;
      delete m_pHead;
      m_pHead = n;
    }
    m_pTail = nullptr;
  }
  POSITION GetStartPosition() const { return m_pHead; }
  // Copies out the entry at the position and then advances it, to null after the last. Start from
  // GetStartPosition and stop at null, as the position is not checked.
  void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const {
    CAssoc* p = static_cast<CAssoc*>(rNextPosition);
    rKey = p->key;
    rValue = p->value;
    rNextPosition = p->pNext;
  }
  // No hash table exists; the fixed number only answers callers that ask.
  UINT GetHashTableSize() const { return 17; }
  void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE) { (void)hashSize; (void)bAllocNow; }

 private:
  // Points to the nodes but does not own them, and must change together with the linked list.
  // Ordering needs operator< on KEY.
  std::map<KEY, CAssoc*> m_index;
  CAssoc* m_pHead = nullptr;
  CAssoc* m_pTail = nullptr;
};

// Typed wrappers over the pointer collections.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
 public:
  TYPE GetAt(INT_PTR nIndex) const { return (TYPE)BASE_CLASS::GetAt(nIndex); }
  // Returns the stored slot itself viewed as TYPE, so assigning to the result changes the array.
  // TYPE has to be a pointer type, and nothing checks that it fits what was stored.
  TYPE& ElementAt(INT_PTR nIndex) { return (TYPE&)BASE_CLASS::ElementAt(nIndex); }
  void SetAt(INT_PTR nIndex, TYPE ptr) { BASE_CLASS::SetAt(nIndex, ptr); }
  void SetAtGrow(INT_PTR nIndex, TYPE newElement) { BASE_CLASS::SetAtGrow(nIndex, newElement); }
  INT_PTR Add(TYPE newElement) { return BASE_CLASS::Add(newElement); }
  void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1) {
    BASE_CLASS::InsertAt(nIndex, newElement, nCount);
  }
  TYPE operator[](INT_PTR nIndex) const { return (TYPE)BASE_CLASS::operator[](nIndex); }
  TYPE& operator[](INT_PTR nIndex) { return (TYPE&)BASE_CLASS::operator[](nIndex); }
};

// Casts a pointer list's elements to TYPE on the way out; storage and links stay in the base.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
 public:
  TYPE& GetHead() { return (TYPE&)BASE_CLASS::GetHead(); }
  TYPE GetHead() const { return (TYPE)BASE_CLASS::GetHead(); }
  TYPE& GetTail() { return (TYPE&)BASE_CLASS::GetTail(); }
  TYPE GetTail() const { return (TYPE)BASE_CLASS::GetTail(); }
  TYPE RemoveHead() { return (TYPE)BASE_CLASS::RemoveHead(); }
  TYPE RemoveTail() { return (TYPE)BASE_CLASS::RemoveTail(); }
  // This name hides the base overload that takes a whole list, which then needs a qualified call;
  // AddTail does the same.
  POSITION AddHead(TYPE p) { return BASE_CLASS::AddHead(p); }
  POSITION AddTail(TYPE p) { return BASE_CLASS::AddTail(p); }
  TYPE& GetNext(POSITION& rPosition) { return (TYPE&)BASE_CLASS::GetNext(rPosition); }
  TYPE GetNext(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetNext(rPosition); }
  TYPE& GetPrev(POSITION& rPosition) { return (TYPE&)BASE_CLASS::GetPrev(rPosition); }
  TYPE GetPrev(POSITION& rPosition) const { return (TYPE)BASE_CLASS::GetPrev(rPosition); }
  TYPE& GetAt(POSITION position) { return (TYPE&)BASE_CLASS::GetAt(position); }
  TYPE GetAt(POSITION position) const { return (TYPE)BASE_CLASS::GetAt(position); }
  void SetAt(POSITION pos, TYPE newElement) { BASE_CLASS::SetAt(pos, newElement); }
};

// BASE_CLASS must supply the BASE_ typedefs, as the named maps at the end do; a bare CMap has
// none.
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
 public:
  BOOL Lookup(typename BASE_CLASS::BASE_ARG_KEY key, VALUE& rValue) const {
    // The base fills a variable of its own value type, which is cast only on success, so rValue is
    // untouched when the key is missing.
    typename BASE_CLASS::BASE_VALUE v;
    if (!BASE_CLASS::Lookup(key, v)) return FALSE;
    rValue = (VALUE)v;
    return TRUE;
  }
  VALUE& operator[](typename BASE_CLASS::BASE_ARG_KEY key) {
    return (VALUE&)BASE_CLASS::operator[](key);
  }
  void SetAt(KEY key, VALUE newValue) { BASE_CLASS::SetAt(key, newValue); }
  BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
  void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const {
    typename BASE_CLASS::BASE_KEY k;
    typename BASE_CLASS::BASE_VALUE v;
    BASE_CLASS::GetNextAssoc(rPosition, k, v);
    rKey = (KEY)k;
    rValue = (VALUE)v;
  }
};

// Named collections.
#define TB_AFX_ARRAY(name, T, ARG)                    \
  class name : public CArray<T, ARG> {                \
    DECLARE_DYNAMIC(name)                             \
  };
// Elements are kept as CString but passed in as LPCSTR, so literals can be added directly. The
// pointer arrays hold bare pointers: removing one does not free what it points to.
TB_AFX_ARRAY(CStringArray, CString, LPCSTR)
TB_AFX_ARRAY(CPtrArray, void*, void*)
TB_AFX_ARRAY(CObArray, CObject*, CObject*)
TB_AFX_ARRAY(CDWordArray, DWORD, DWORD)
TB_AFX_ARRAY(CUIntArray, UINT, UINT)
TB_AFX_ARRAY(CWordArray, WORD, WORD)
TB_AFX_ARRAY(CByteArray, BYTE, BYTE)
#undef TB_AFX_ARRAY

#define TB_AFX_LIST(name, T, ARG)                     \
  class name : public CList<T, ARG> {                 \
    DECLARE_DYNAMIC(name)                             \
   public:                                            \
    explicit name(INT_PTR nBlockSize = 10) : CList<T, ARG>(nBlockSize) {} \
  };
TB_AFX_LIST(CPtrList, void*, void*)
TB_AFX_LIST(CObList, CObject*, CObject*)
TB_AFX_LIST(CStringList, CString, LPCSTR)
#undef TB_AFX_LIST

#define TB_AFX_MAP(name, K, AK, V, AV)                \
  class name : public CMap<K, AK, V, AV> {            \
    DECLARE_DYNAMIC(name)                             \
   public:                                            \
    typedef K BASE_KEY;                               \
    typedef AK BASE_ARG_KEY;                          \
    typedef V BASE_VALUE;                             \
    typedef AV BASE_ARG_VALUE;                        \
    explicit name(INT_PTR nBlockSize = 10) : CMap<K, AK, V, AV>(nBlockSize) {} \
  };
TB_AFX_MAP(CMapStringToPtr, CString, LPCSTR, void*, void*)
TB_AFX_MAP(CMapStringToOb, CString, LPCSTR, CObject*, CObject*)
TB_AFX_MAP(CMapStringToString, CString, LPCSTR, CString, LPCSTR)
TB_AFX_MAP(CMapPtrToPtr, void*, void*, void*, void*)
TB_AFX_MAP(CMapPtrToWord, void*, void*, WORD, WORD)
TB_AFX_MAP(CMapWordToPtr, WORD, WORD, void*, void*)
TB_AFX_MAP(CMapWordToOb, WORD, WORD, CObject*, CObject*)
#undef TB_AFX_MAP

#endif
